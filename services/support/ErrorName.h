#pragma once
#include <windows.h>

// A short English name of a system error code, as a trace line gives it after
// the number ("module not found" for 126); nullptr for a code without one.
// The names cover the codes the module meets from the spooler, the loader,
// the registry, the dialogs and its own failures.
const wchar_t* ErrorName(DWORD code);
