/*
 * Keeps one handle, null until DllMain stores it, for ServicesInit to read.
 */
#include "entry/ModuleInstance.h"

namespace {
HINSTANCE moduleInstance = nullptr;
}

HINSTANCE GetModuleInstance()
{
    return moduleInstance;
}
void SetModuleInstance(HINSTANCE instance)
{
    moduleInstance = instance;
}
