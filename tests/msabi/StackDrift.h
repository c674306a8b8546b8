#pragma once
#include <cstdint>

// The module's side of the stand-ins' stack check: whether a call into code
// built by the other compiler left the stack pointer where this compiler
// expects it. A callee popping a different number of argument bytes shows as
// a nonzero drift; the stack pointer is put back so the test can report it.
//
// x64 has one calling convention in which the caller removes its own
// arguments, so a callee cannot make the stack drift: there is no check to
// make, the call is made as it stands and the drift stays 0.
#if defined(_WIN64)

#define CHECKED_CALL(drift, expression)      ((void)(drift), (expression))
#define CHECKED_VOID_CALL(drift, expression) ((void)(drift), (void)(expression))

#else

#define STACK_POINTER(out)   __asm__ volatile("movl %%esp, %0" : "=r"(out) : : "memory")
#define STACK_RESTORE(saved) __asm__ volatile("movl %0, %%esp" : : "r"(saved) : "memory")

#define CHECKED_CALL(drift, expression)      \
    ([&]() __attribute__((noinline)) {       \
        uint32_t driftBefore, driftAfter;    \
        STACK_POINTER(driftBefore);          \
        auto driftResult = (expression);     \
        STACK_POINTER(driftAfter);           \
        STACK_RESTORE(driftBefore);          \
        (drift) |= driftBefore ^ driftAfter; \
        return driftResult;                  \
    }())

#define CHECKED_VOID_CALL(drift, expression) \
    ([&]() __attribute__((noinline)) {       \
        uint32_t driftBefore, driftAfter;    \
        STACK_POINTER(driftBefore);          \
        expression;                          \
        STACK_POINTER(driftAfter);           \
        STACK_RESTORE(driftBefore);          \
        (drift) |= driftBefore ^ driftAfter; \
    }())

#endif
