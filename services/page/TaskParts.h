#pragma once
#include <windows.h>

class CServicesPage;

// What a task takes from the driver before it prints: checked, all of it,
// before the task's first dialog, so that a task that cannot finish prints
// nothing and the user is told which part is missing or damaged. Each list
// ends at its first 0.
struct TaskParts {
    int dialogs[4];  // task dialogs: templates that can be read whole
    int streams[3];  // canned printer streams: whole sequences of packets
    int kinds[3];    // page kinds: one byte naming a page a job knows
    // Loads what the task renders with, through the open printer, and keeps
    // it for the task; null when the task renders nothing. False when it
    // cannot be loaded (the failure is noted).
    bool (*loadRenderer)(CServicesPage& page, HANDLE printer);
};

// The cleaning task of the pages that clean with canned streams: its dialogs
// and the cleaning stream (the prime stream is checked when the user asks for
// the prime).
extern const TaskParts CANNED_CLEAN_PARTS;
