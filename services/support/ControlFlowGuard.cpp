#include <cstdint>

#include "support/ImageGuards.h"

// The defaults of the guard pointers, for a loader that does not enforce
// Control Flow Guard (and for the tests' programs, which have no load
// configuration): the check returns, accepting the target; the dispatch
// jumps to it. Neither touches a register the call passes arguments in.
extern "C" void GuardCheckAnyTarget() asm("services_guard_check_any_target");
extern "C" void GuardDispatchAnyTarget() asm("services_guard_dispatch_any_target");
asm(".text\n"
    ".p2align 4\n"
    "services_guard_check_any_target:\n"
    "\tret\n"
    ".p2align 4\n"
    "services_guard_dispatch_any_target:\n"
#if defined(__aarch64__)
    "\tbr x15\n"
#elif defined(_WIN64)
    "\tjmp *%rax\n"
#else
    "\tjmp *%eax\n"
#endif
);

// In a section of their own, read-only like the rest of the load
// configuration's data: only the loader changes them, before any code runs.
__attribute__((section(".00cfg"), used)) void (*const __guard_check_icall_fptr)() = GuardCheckAnyTarget;
__attribute__((section(".00cfg"), used)) void (*const __guard_dispatch_icall_fptr)() = GuardDispatchAnyTarget;
