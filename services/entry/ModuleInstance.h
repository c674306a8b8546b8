#pragma once
#include <windows.h>

// The module-wide instance handle, recorded on process attach.
HINSTANCE GetModuleInstance();
void SetModuleInstance(HINSTANCE instance);
