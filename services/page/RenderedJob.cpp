// CHostServicesPage member (page/HostServicesPage.h): RunRenderedJob, the job frame of the rendered pages.
#include <windows.h>
#include <winspool.h>

#include "jobs/JobName.h"
#include "page/HostServicesPage.h"
#include "render/JobPrograms.h"
#include "resources/ResourceIds.h"
#include "spool/OutputSink.h"
#include "spool/RawJob.h"
#include "support/ExceptSetLastErr.h"
#include "support/Trace.h"

namespace {

[[noreturn]] void FailJob()
{
    RaiseLastError(ERROR_INVALID_DATA);
}

// Points the sink at the job while the renderer draws into it, and never longer.
class CSinkOnJob final {
public:
    CSinkOnJob(CSpoolerSink* sink, CRawJob* job) : sink(sink) { sink->job = job; }
    ~CSinkOnJob() { sink->job = nullptr; }
    CSinkOnJob(const CSinkOnJob&) = delete;
    CSinkOnJob& operator=(const CSinkOnJob&) = delete;

private:
    CSpoolerSink* sink;
};

// The job's printer on the page (and in the file loader the renderer gets)
// while the job is open, and never longer.
class CJobPrinterOnPage final {
public:
    CJobPrinterOnPage(CHostServicesPage* page_, HANDLE printer) : page(page_)
    {
        page->jobPrinter = printer;
        page->fileLoader.printer = printer;
    }
    ~CJobPrinterOnPage()
    {
        page->jobPrinter = nullptr;
        page->fileLoader.printer = nullptr;
    }
    CJobPrinterOnPage(const CJobPrinterOnPage&) = delete;
    CJobPrinterOnPage& operator=(const CJobPrinterOnPage&) = delete;

private:
    CHostServicesPage* page;
};

}  // namespace

BOOL CHostServicesPage::RunRenderedJob(PageKind kind)
{
    CLastErrorOnFailure lastError;
    try {
        jobPrinter = nullptr;
        // The check page and the values job apply the chosen values: a marker
        // of no choice is never sent to the printer nor stored.
        if ((kind == PageKind::AccuracyPage || kind == PageKind::ValuesOnly) && !HoldsChoices(alignment, 0, true)) {
            Trace(L"page kind %u not printed: the alignment values hold no choice", static_cast<unsigned>(kind));
            RaiseLastError(ERROR_INVALID_PARAMETER);
        }
        if (kind == PageKind::ValuesOnly) {
            // Stored before the job runs, and whether or not the store works:
            // the job itself does not depend on it.
            PRINTER_DEFAULTSW administer = {nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
            HANDLE settings = nullptr;
            if (OpenPrinterW(printerName, &settings, &administer) && settings) {
                const DWORD stored =
                    SetPrinterDataW(settings, const_cast<wchar_t*>(L"Y Alignment"), REG_DWORD,
                                    reinterpret_cast<BYTE*>(&alignment.setA[0]), sizeof(alignment.setA[0]));
                if (stored != ERROR_SUCCESS)
                    Trace(L"SetPrinterDataW failed for printer \"%ls\": error %lu", printerName, stored);
                ClosePrinter(settings);
            } else {
                Trace(L"OpenPrinterW (administer) failed for printer \"%ls\": error %lu", printerName, GetLastError());
            }
        }

        // Whatever happens below, the job is ended whole or aborted and its printer closed.
        CRawJob job;
        bool printed = false;
        try {
            if (!job.Open(printerName))
                FailJob();
            CJobPrinterOnPage onPage(this, job.Printer());
            wchar_t documentName[64];
            LoadJobName(resources, IDS_DOC_MAINTENANCE, documentName);
            // Loaded before the document starts: a renderer that cannot be
            // loaded leaves no job at the printer.
            if (!LoadScpManager() || !scpManager) {
                job.Fail(FailureKind::RendererMissing, GetLastError());
                FailJob();
            }
            if (!job.Start(documentName))
                FailJob();
            {
                CSinkOnJob target(outputSink, &job);
                RunJobProgram(scpManager, kind, resources, alignment);
            }
            // A page that could not be written whole is no page, whatever
            // the end of the document would answer.
            printed = job.Finish();
        } catch (...) {
            NoteFailure(job.Failure());
            throw;
        }
        if (!printed) {
            NoteFailure(job.Failure());
            FailJob();
        }
        return TRUE;
    } catch (...) {
        UnloadScpManager();
        // Neither the clean-up nor the run-time library may hide why the job failed.
        lastError.Caught();
        return FALSE;
    }
}
