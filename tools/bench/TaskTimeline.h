#pragma once
#include <windows.h>

#include <string>
#include <vector>

// What happens on the host's user-interface thread while a scripted user runs
// the tasks, with the time of each event: the clicks and the dialogs' WM_PAINT
// as the thread takes them from its queue (a dialog is shown then), every
// spooler call the Services module makes (and when EndDocPrinter returned),
// every PeekMessageW of the module's message pumps, and every call the
// module makes to open, wait for, release or close a mutex (the page chain's
// lock, taken for each message of the page and its dialogs; a CloseHandle
// counts whatever it closes), and the time
// spent in the SCP manager (the module is handed a TimedScp in front of the
// real one), and the module's LoadLibraryExW and FreeLibrary calls (the
// renderer's DLLs). Optionally the
// process's private bytes with each event.
//
// Attach on the user-interface thread once the module is loaded: it hooks
// that thread's message retrieval and patches the module's imports; Detach
// undoes both. Only one timeline can be attached at a time. Under Wine every
// hook call is a round trip to the server, so only WH_GETMESSAGE is used.
struct TaskEvent {
    enum Kind { Click, Painted, Spooler, JobEnded, Pump, Mutex, Renderer, Loader };
    Kind kind;
    double at;            // seconds since Attach
    double until;         // Spooler, Mutex, Renderer, Loader: when the call returned
    int control;          // Click: the control's id
    std::wstring title;   // Painted: the window's title (the sheet's for its page)
    bool child;           // Painted: a child dialog (the sheet's page)
    SIZE_T privateBytes;  // when sampling memory: the process's private bytes then
    bool inRenderer;      // Spooler, Loader: made while the renderer runs (through the module)
};

class TaskTimeline {
public:
    TaskTimeline();
    ~TaskTimeline();
    TaskTimeline(const TaskTimeline&) = delete;
    TaskTimeline& operator=(const TaskTimeline&) = delete;

    // False when a hook or an import could not be had (the module's imports
    // differ from what is patched).
    bool Attach(HMODULE module, bool sampleMemory);
    void Detach();
    double Elapsed() const;

    const std::vector<TaskEvent>& Events() const { return events; }

private:
    friend struct TimelineAccess;

    void Add(TaskEvent event);

    std::vector<TaskEvent> events;
    LARGE_INTEGER start;
    LARGE_INTEGER frequency;
    bool sampling = false;
    HMODULE module = nullptr;
    HHOOK hook = nullptr;
};

// The private bytes of this process now (GetProcessMemoryInfo).
SIZE_T PrivateBytes();
