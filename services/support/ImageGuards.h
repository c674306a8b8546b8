#pragma once

#include <cstdint>

// What the compiler's hardening calls into and the module's load
// configuration names: the stack protector's cookie and the pointers through
// which every checked indirect call goes (Control Flow Guard). The names are
// the ones the compiler and the linker use.
extern "C" {
// The stack protector's cookie. It starts as the value a loader replaces with
// a random one when the load configuration names it (0xBB40E64E in 32-bit
// images, 0x2B992DDFA232 in 64-bit ones).
extern uintptr_t __stack_chk_guard;
// A function whose cookie was overwritten ends the process here.
[[noreturn]] void __cdecl __stack_chk_fail();

// The check before an indirect call (target in ecx on x86, rcx on x64, x15
// on ARM64) and, on x64, the dispatch that makes the call (target in rax).
// A loader that enforces Control Flow Guard points them at its own; here they
// accept every target.
extern void (*const __guard_check_icall_fptr)();
extern void (*const __guard_dispatch_icall_fptr)();
}
