// CServicesPage member (page/ServicesPage.h): RunPageTask, the task of a page button.
#include "page/ServicesPage.h"

#include <winspool.h>

#include "page/TaskParts.h"
#include "resources/ResourceIds.h"
#include "support/TaskResult.h"
#include "support/Trace.h"
#include "tasks/PrinterTaskLock.h"

bool CServicesPage::RunPageTask(HWND window, int button)
{
    const bool align = button == IDC_ALIGN_BUTTON;
    const UINT taskText = align ? IDS_FAILED_ALIGN : IDS_FAILED_CLEAN;
    lastFailure.Clear();
    printedBeforeFailure = 0;
    CPrinterTaskLock lock(printerName);
    if (!lock.Held()) {
        // Busy, or the lock could not be had at all (no memory for it).
        if (lock.Error() == ERROR_BUSY)
            NoteFailure(FailureKind::PrinterBusy, ERROR_BUSY, printerName);
        ShowFailureMessage(window, taskText, lock.Error());
        return false;
    }
    // A printer that cannot be opened is told before any dialog asks the
    // user to go ahead with a task that cannot print.
    HANDLE printer = nullptr;
    SetLastError(ERROR_SUCCESS);
    if (!OpenPrinterW(printerName, &printer, nullptr) || !printer) {
        const DWORD error = GetLastError();
        Trace(L"OpenPrinterW failed for printer \"%ls\": error %lu", printerName, error);
        NoteFailure(FailureKind::PrinterUnreachable, error != ERROR_SUCCESS ? error : ERROR_INVALID_PRINTER_NAME,
                    printerName);
        ShowFailureMessage(window, taskText, error);
        return false;
    }
    // Everything the task takes from the driver, then what the queue says,
    // both with the same handle and before any dialog asks the user to go
    // ahead with a job that could not finish or would not print now.
    const TaskParts* parts = align ? alignParts : cleanParts;
    if (parts && !HasTaskParts(*parts, printer)) {
        const DWORD error = GetLastError();
        ClosePrinter(printer);
        ShowFailureMessage(window, taskText, error);
        return false;
    }
    const int answer = AskAboutPrinter(window, printer);
    ClosePrinter(printer);
    if (answer != IDOK)
        return true;
    if ((align ? RunAlignTask(window) : RunCleanTask(window)) != TASK_FAILED)
        return true;
    ShowFailureMessage(window, printedBeforeFailure ? printedBeforeFailure : taskText, GetLastError());
    return false;
}
