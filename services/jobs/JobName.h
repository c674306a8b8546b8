#pragma once
#include <windows.h>

class CResourceModule;

// The document name of a job: string nameId of the resources, else string 400
// ("Maintenance"), else the built-in "Maintenance".
void LoadJobName(CResourceModule* resources, int nameId, wchar_t (&name)[64]);
