// What the compiler's run-time library would otherwise supply: these DLLs link
// no C run-time start-up code, so they bring their own entry point, object
// allocation and the handler behind pure virtual slots.
#include "MsWin32.h"

extern "C" BOOL WINAPI DllEntry(HINSTANCE, DWORD, void*)
{
    return 1;
}

void* operator new(size_t bytes)
{
    return HeapAlloc(GetProcessHeap(), 0, bytes ? bytes : 1);
}
void operator delete(void* memory) noexcept
{
    if (memory)
        HeapFree(GetProcessHeap(), 0, memory);
}
void operator delete(void* memory, size_t) noexcept
{
    operator delete(memory);
}

// A call through a pure slot is a programming error: stop at once.
extern "C" int __cdecl _purecall()
{
    __builtin_trap();
}
