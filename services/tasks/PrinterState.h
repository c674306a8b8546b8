#pragma once
#include <windows.h>

// What the printer's queue says before a task sends a job to it, in the order
// the user is told: the most serious first, so that one message covers all.
enum class PrinterCondition : int {
    Ready = 0,  // nothing to tell, or the state could not be read
    PendingDeletion,
    Paused,
    Offline,
    Problem,  // a problem at the printer: `problem` is its PRINTER_STATUS_ bit
    Queued,   // documents ahead of the maintenance job: `jobs` of them
};

struct PrinterState {
    PrinterCondition condition = PrinterCondition::Ready;
    DWORD problem = 0;
    DWORD jobs = 0;
};

// The condition that a printer's Status, Attributes and job count show.
PrinterState JudgePrinterState(DWORD status, DWORD attributes, DWORD jobs);

// The state of an open printer (GetPrinterW level 2); Ready, with a trace
// line, when it cannot be read.
PrinterState ReadPrinterState(HANDLE printer, const wchar_t* name);
