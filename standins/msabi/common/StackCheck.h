#pragma once
// Measures whether a call left the stack pointer where it found it. A callee
// that pops a different number of argument bytes than this compiler pushed
// (the classic thiscall/stdcall/cdecl mix-up between two compilers) shows as
// a nonzero drift, which the stand-ins report instead of crashing later.
#define MS_STACK_POINTER(out) __asm__ volatile("movl %%esp, %0" : "=r"(out) : : "memory")

#define MS_CHECKED_CALL(drift, expression)      \
    ([&]() {                                    \
        uint32_t before_, after_;               \
        MS_STACK_POINTER(before_);              \
        auto result_ = (expression);            \
        MS_STACK_POINTER(after_);               \
        (drift) |= before_ ^ after_;            \
        return result_;                         \
    }())

#define MS_CHECKED_VOID_CALL(drift, expression) \
    do {                                        \
        uint32_t before_, after_;               \
        MS_STACK_POINTER(before_);              \
        expression;                             \
        MS_STACK_POINTER(after_);               \
        (drift) |= before_ ^ after_;            \
    } while (0)
