#pragma once
#include <windows.h>

#include "support/JobFailure.h"

// What a failure message says after the task's own text: the reason's text
// (the cause and what to do), and whether and where the system's words for
// the code stand. They stand only where they tell the user something the
// reason does not; where they would tell nothing (a handle, a parameter, a resource
// or a window class the code names) the reason stands alone and the trace
// has the code.
enum class SystemWords {
    LeftOut,
    AfterReason,
    // The system's words are the cause; the reason's text, after them, says
    // what to do.
    BeforeReason,
};

struct FailureReason {
    UINT text;
    SystemWords system;
};

FailureReason ReasonFor(FailureKind kind, DWORD code);
