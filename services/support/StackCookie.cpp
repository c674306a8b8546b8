#include <windows.h>

#include <cstdint>

#include "support/ImageGuards.h"

#if defined(_WIN64)
uintptr_t __stack_chk_guard = 0x2B992DDFA232;
#else
uintptr_t __stack_chk_guard = 0xBB40E64E;
#endif

// The stack is not to be trusted any more: no handler, no unwinding. The fast
// fail (code 2, a stack cookie check) raises a non-continuable exception that
// the system reports as a stack buffer overrun; TerminateProcess is for a
// system without it.
void __cdecl __stack_chk_fail()
{
#if defined(__aarch64__)
    asm volatile("mov x0, #2\n\tbrk #0xf003" ::: "x0");
#else
    asm volatile("int $0x29" ::"c"(2));
#endif
    TerminateProcess(GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
    for (;;) {
    }
}
