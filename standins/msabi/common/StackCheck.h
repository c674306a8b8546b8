#pragma once
// Measures whether a call left the stack pointer where it found it. A callee
// that pops a different number of argument bytes than this compiler pushed
// (the classic thiscall/stdcall/cdecl mix-up between two compilers) shows as
// a nonzero drift, which the stand-ins report instead of crashing later: the
// stack pointer is put back where this compiler expects it after the call.
//
// x64 has one calling convention and the caller always removes what it
// pushed, so no callee can make the stack drift: there the call is made as it
// stands and the drift stays 0.
#if defined(_WIN64)

#define MS_CHECKED_CALL(drift, expression)      ((void)(drift), (expression))
#define MS_CHECKED_VOID_CALL(drift, expression) ((void)(drift), (void)(expression))

#else

#define MS_STACK_POINTER(out)   __asm__ volatile("movl %%esp, %0" : "=r"(out) : : "memory")
#define MS_STACK_RESTORE(saved) __asm__ volatile("movl %0, %%esp" : : "r"(saved) : "memory")

#define MS_CHECKED_CALL(drift, expression)   \
    ([&]() __attribute__((noinline)) {       \
        uint32_t driftBefore, driftAfter;    \
        MS_STACK_POINTER(driftBefore);       \
        auto driftResult = (expression);     \
        MS_STACK_POINTER(driftAfter);        \
        MS_STACK_RESTORE(driftBefore);       \
        (drift) |= driftBefore ^ driftAfter; \
        return driftResult;                  \
    }())

#define MS_CHECKED_VOID_CALL(drift, expression) \
    ([&]() __attribute__((noinline)) {          \
        uint32_t driftBefore, driftAfter;       \
        MS_STACK_POINTER(driftBefore);          \
        expression;                             \
        MS_STACK_POINTER(driftAfter);           \
        MS_STACK_RESTORE(driftBefore);          \
        (drift) |= driftBefore ^ driftAfter;    \
    }())

#endif
