#include <windows.h>

#include "entry/ModuleInstance.h"

// The loader calls this through the run-time library's start-up code. The only
// work is recording the module instance: ServicesInit hands it to the host and
// the task dialogs load their bitmaps from it.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        SetModuleInstance(instance);
    return TRUE;
}
