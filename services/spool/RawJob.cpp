#include "spool/RawJob.h"

#include <winspool.h>

#include "spool/FlushPrinterApi.h"
#include "support/Trace.h"

namespace {

// The spooler's error, or a general one when it set none.
DWORD SpoolerError(DWORD fallback)
{
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : fallback;
}

}  // namespace

CRawJob::~CRawJob()
{
    // Leaving without Finish (a raise in between) is a failure of the job.
    if (printer) {
        Trace(L"job for printer \"%ls\" left unfinished", printerName);
        Fail(FailureKind::JobRefused, ERROR_CANCELLED);
    }
    Finish();
}

bool CRawJob::Open(const wchar_t* name)
{
    if (printer || failure.Failed())
        return false;
    HANDLE opened = nullptr;
    SetLastError(ERROR_SUCCESS);
    if (!name || !OpenPrinterW(const_cast<wchar_t*>(name), &opened, nullptr) || !opened) {
        failure.Note(FailureKind::PrinterUnreachable, SpoolerError(ERROR_INVALID_PRINTER_NAME), name);
        Trace(L"OpenPrinterW failed for printer \"%ls\": error %lu", name ? name : L"", failure.code);
        return false;
    }
    printer = opened;
    printerName = name;
    return true;
}

bool CRawJob::Start(const wchar_t* documentName)
{
    if (!printer || documentStarted || failure.Failed())
        return false;
    wchar_t outputFile[] = L"";
    wchar_t dataType[] = L"RAW";
    DOC_INFO_1W document = {const_cast<wchar_t*>(documentName), outputFile, dataType};
    SetLastError(ERROR_SUCCESS);
    if (!StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&document))) {
        NoteSpoolerFailure(FailureKind::JobRefused, L"StartDocPrinterW");
        return false;
    }
    documentStarted = true;
    SetLastError(ERROR_SUCCESS);
    if (!StartPagePrinter(printer)) {
        NoteSpoolerFailure(FailureKind::JobRefused, L"StartPagePrinter");
        return false;
    }
    pageStarted = true;
    return true;
}

template <typename Call>
bool CRawJob::WriteAll(const BYTE* bytes, DWORD length, const wchar_t* callName, Call call)
{
    if (!pageStarted || failure.Failed())
        return false;
    while (length > 0) {
        DWORD taken = 0;
        SetLastError(ERROR_SUCCESS);
        const BOOL ok = call(bytes, length, &taken);
        // A call that reports success without taking anything (or more than
        // it was given) would repeat for ever or run past the block.
        if (!ok || taken == 0 || taken > length) {
            failure.Note(FailureKind::JobRefused, ok ? ERROR_WRITE_FAULT : SpoolerError(ERROR_WRITE_FAULT));
            Trace(L"%ls failed for printer \"%ls\": took %lu of %lu bytes, error %lu", callName, printerName, taken,
                  length, failure.code);
            return false;
        }
        length -= taken;
        bytes += taken;
        written += taken;
    }
    return true;
}

bool CRawJob::Write(const void* bytes, DWORD length)
{
    if (!bytes && length > 0)
        return RefuseNoBlock(L"WritePrinter");
    HANDLE handle = printer;
    return WriteAll(static_cast<const BYTE*>(bytes), length, L"WritePrinter",
                    [handle](const BYTE* data, DWORD count, DWORD* taken) {
                        return WritePrinter(handle, const_cast<BYTE*>(data), count, taken);
                    });
}

bool CRawJob::Flush(const void* bytes, DWORD length)
{
    FlushPrinterFn flush = FindFlushPrinter();
    // Without FlushPrinter the forced packet still has to reach the job; it
    // goes out as an ordinary write.
    if (!flush)
        return Write(bytes, length);
    if (!bytes && length > 0)
        return RefuseNoBlock(L"FlushPrinter");
    HANDLE handle = printer;
    return WriteAll(static_cast<const BYTE*>(bytes), length, L"FlushPrinter",
                    [handle, flush](const BYTE* data, DWORD count, DWORD* taken) {
                        return flush(handle, const_cast<BYTE*>(data), count, taken, 0);
                    });
}

// A block that is not there is a gap in the printer's stream like a write
// the spooler refused: the job is aborted.
bool CRawJob::RefuseNoBlock(const wchar_t* callName)
{
    failure.Note(FailureKind::JobRefused, ERROR_INVALID_PARAMETER);
    Trace(L"%ls for printer \"%ls\" not made: no block", callName, printerName ? printerName : L"");
    return false;
}

void CRawJob::Fail(FailureKind kind, DWORD code, const wchar_t* detail)
{
    failure.Note(kind, code, detail);
}

void CRawJob::NoteSpoolerFailure(FailureKind kind, const wchar_t* call)
{
    const DWORD error = SpoolerError(ERROR_NOT_READY);
    failure.Note(kind, error);
    Trace(L"%ls failed for printer \"%ls\": error %lu", call, printerName, error);
}

bool CRawJob::Finish()
{
    if (!printer)
        return false;
    bool ended = false;
    // No empty job: the printer would be sent a document with nothing in it,
    // and the task would go on as if its page had printed.
    if (!failure.Failed() && documentStarted && written == 0) {
        failure.Note(FailureKind::EmptyJob, ERROR_INVALID_DATA);
        Trace(L"job for printer \"%ls\" holds no byte: it is aborted", printerName);
    }
    if (!failure.Failed() && pageStarted) {
        SetLastError(ERROR_SUCCESS);
        if (!EndPagePrinter(printer))
            NoteSpoolerFailure(FailureKind::JobRefused, L"EndPagePrinter");
        pageStarted = false;
    }
    if (documentStarted && !failure.Failed()) {
        // The spooler may hand the job on only here; a job it could not
        // deliver has not reached the printer.
        SetLastError(ERROR_SUCCESS);
        ended = EndDocPrinter(printer) != FALSE;
        if (!ended)
            NoteSpoolerFailure(FailureKind::JobRefused, L"EndDocPrinter");
    }
    // A job whose end failed is aborted too: left as the failure left it, it
    // would stay in the queue and might still be printed.
    if (documentStarted && !ended) {
        if (!AbortPrinter(printer))
            Trace(L"AbortPrinter failed for printer \"%ls\": error %lu", printerName, GetLastError());
    }
    documentStarted = false;
    pageStarted = false;
    written = 0;
    Close();
    // A failed job leaves its failure's code as the last error, also where
    // the spooler call that failed set none (a write that took nothing, an
    // end refused without a code) and the failure holds a general one.
    if (failure.Failed())
        SetLastError(failure.code);
    return ended;
}

void CRawJob::Close()
{
    // The failure's own error stays the thread's last error, not the close's.
    const DWORD error = GetLastError();
    if (!ClosePrinter(printer))
        Trace(L"ClosePrinter failed for printer \"%ls\": error %lu", printerName, GetLastError());
    printer = nullptr;
    printerName = nullptr;
    SetLastError(error);
}

bool SendWholeJob(const wchar_t* printerName, const wchar_t* documentName, const void* bytes, DWORD length,
                  JobFailure* failure)
{
    CRawJob job;
    if (job.Open(printerName) && job.Start(documentName))
        job.Write(bytes, length);
    const bool printed = job.Finish();
    if (failure && !printed)
        *failure = job.Failure();
    return printed;
}
