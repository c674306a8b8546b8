// A DLL built by this build's compiler like the module, but without the
// module's hardening: no guard checks or guard table, no load configuration,
// neither NO_SEH (x86) nor the shadow-stack flag (x64). The module's check
// refuses it.
#include <windows.h>

extern "C" __declspec(dllexport) int WINAPI UnhardenedNext(int value)
{
    return value + 1;
}
