/*
 * Reduces what the print queue reports to the single condition the user is told before a task.
 * ReadPrinterState fetches the level 2 record of an open printer and hands its status, attributes
 * and job count to JudgePrinterState, which makes no system calls and depends on its arguments
 * alone. A failed read yields a default PrinterState, which is Ready, so callers cannot tell it
 * from a printer with nothing to report.
 */
#include "tasks/PrinterState.h"

#include <winspool.h>

#include <memory>
#include <new>

#include "support/Trace.h"

namespace {

// The problems at the printer, the one that says most first: a jam or an
// empty tray explains the general error that printers report beside it.
constexpr DWORD PROBLEMS[] = {
    PRINTER_STATUS_PAPER_JAM,     PRINTER_STATUS_PAPER_OUT, PRINTER_STATUS_PAPER_PROBLEM,
    PRINTER_STATUS_DOOR_OPEN,     PRINTER_STATUS_NO_TONER,  PRINTER_STATUS_OUTPUT_BIN_FULL,
    PRINTER_STATUS_OUT_OF_MEMORY, PRINTER_STATUS_PAGE_PUNT, PRINTER_STATUS_USER_INTERVENTION,
    PRINTER_STATUS_ERROR,
};

constexpr DWORD OFFLINE_STATUS = PRINTER_STATUS_OFFLINE | PRINTER_STATUS_NOT_AVAILABLE | PRINTER_STATUS_SERVER_UNKNOWN;

}  // namespace

// The first match wins and the rest is dropped. A paused printer without paper is Paused; a jam
// with the general error bit and 3 jobs gives Problem with the jam bit, and jobs stays 0.
PrinterState JudgePrinterState(DWORD status, DWORD attributes, DWORD jobs)
{
    PrinterState state;
    if (status & PRINTER_STATUS_PENDING_DELETION) {
        state.condition = PrinterCondition::PendingDeletion;
    } else if (status & PRINTER_STATUS_PAUSED) {
        state.condition = PrinterCondition::Paused;
    } else if ((attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) || (status & OFFLINE_STATUS)) {
        state.condition = PrinterCondition::Offline;
    } else {
        for (DWORD problem : PROBLEMS) {
            if (status & problem) {
                state.condition = PrinterCondition::Problem;
                state.problem = problem;
                return state;
            }
        }
        if (jobs > 0) {
            state.condition = PrinterCondition::Queued;
            state.jobs = jobs;
        }
    }
    return state;
}

PrinterState ReadPrinterState(HANDLE printer, const wchar_t* name)
{
    try {
        DWORD needed = 0;
        SetLastError(ERROR_SUCCESS);
        // Called without a buffer, this is expected to fail and only sets the needed size. A size
        // below the fixed structure means there is nothing to read, so no buffer is allocated.
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        std::unique_ptr<BYTE[]> info(needed >= sizeof(PRINTER_INFO_2W) ? new (std::nothrow) BYTE[needed]() : nullptr);
        if (!info || !GetPrinterW(printer, 2, info.get(), needed, &needed)) {
            // An adequate size without a buffer can only mean that the allocation failed, and the
            // nothrow new sets no last error to report.
            Trace(L"GetPrinterW failed for printer \"%ls\": error %lu", name,
                  needed < sizeof(PRINTER_INFO_2W) || info ? GetLastError() : ERROR_NOT_ENOUGH_MEMORY);
            return PrinterState();
        }
        const auto* level2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.get());
        // Only numbers are taken from the record, so nothing in the result points into the buffer
        // freed on return.
        return JudgePrinterState(level2->Status, level2->Attributes, level2->cJobs);
    } catch (...) {
        return PrinterState();
    }
}
