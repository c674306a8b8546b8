#pragma once
#include <windows.h>

// Why a job did not reach the printer (or a task did not start), kept for the
// message that tells the user: what failed, the Win32 error code behind it,
// and what it concerned (the printer's name, the renderer's DLL or the
// resource's id).
enum class FailureKind : int {
    None = 0,
    PrinterUnreachable,
    JobRefused,
    RendererMissing,
    ResourcesIncomplete,
    OutOfMemory,
    PrinterBusy,  // another task holds the printer
    // A job into which nothing was written. Canned streams and commands are
    // checked before they are sent, so only the renderer leaves a job empty.
    EmptyJob,
};

struct JobFailure {
    FailureKind kind = FailureKind::None;
    DWORD code = 0;
    wchar_t detail[64] = {};

    // Records the failure unless an earlier one is already recorded: the first
    // failure is the cause, the later ones its consequences.
    void Note(FailureKind what, DWORD error, const wchar_t* about = nullptr)
    {
        if (kind != FailureKind::None)
            return;
        kind = what;
        code = error;
        detail[0] = L'\0';
        if (about)
            lstrcpynW(detail, about, static_cast<int>(sizeof(detail) / sizeof(detail[0])));
    }
    void Clear() { *this = JobFailure(); }
    bool Failed() const { return kind != FailureKind::None; }
};
