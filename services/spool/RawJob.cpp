#include "spool/RawJob.h"

#include <winspool.h>

#include "spool/FlushPrinterApi.h"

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
    if (printer)
        Fail(FailureKind::JobRefused, ERROR_CANCELLED);
    Finish();
}

bool CRawJob::Open(const wchar_t* printerName)
{
    if (printer || failure.Failed())
        return false;
    HANDLE opened = nullptr;
    SetLastError(ERROR_SUCCESS);
    if (!printerName || !OpenPrinterW(const_cast<wchar_t*>(printerName), &opened, nullptr) || !opened) {
        failure.Note(FailureKind::PrinterUnreachable, SpoolerError(ERROR_INVALID_PRINTER_NAME), printerName);
        return false;
    }
    printer = opened;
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
        NoteSpoolerFailure(FailureKind::JobRefused);
        return false;
    }
    documentStarted = true;
    SetLastError(ERROR_SUCCESS);
    if (!StartPagePrinter(printer)) {
        NoteSpoolerFailure(FailureKind::JobRefused);
        return false;
    }
    pageStarted = true;
    return true;
}

template <typename Call>
bool CRawJob::WriteAll(const BYTE* bytes, DWORD length, Call call)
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
            return false;
        }
        length -= taken;
        bytes += taken;
    }
    return true;
}

bool CRawJob::Write(const void* bytes, DWORD length)
{
    if (!bytes && length > 0)
        return false;
    HANDLE handle = printer;
    return WriteAll(static_cast<const BYTE*>(bytes), length, [handle](const BYTE* data, DWORD count, DWORD* taken) {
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
        return false;
    HANDLE handle = printer;
    return WriteAll(static_cast<const BYTE*>(bytes), length,
                    [handle, flush](const BYTE* data, DWORD count, DWORD* taken) {
                        return flush(handle, const_cast<BYTE*>(data), count, taken, 0);
                    });
}

void CRawJob::Fail(FailureKind kind, DWORD code, const wchar_t* detail)
{
    failure.Note(kind, code, detail);
}

void CRawJob::NoteSpoolerFailure(FailureKind kind)
{
    failure.Note(kind, SpoolerError(ERROR_NOT_READY));
}

bool CRawJob::Finish()
{
    if (!printer)
        return false;
    bool ended = false;
    if (!failure.Failed() && pageStarted) {
        SetLastError(ERROR_SUCCESS);
        if (!EndPagePrinter(printer))
            NoteSpoolerFailure(FailureKind::JobRefused);
        pageStarted = false;
    }
    if (documentStarted && !failure.Failed()) {
        // The spooler may hand the job on only here; a job it could not
        // deliver has not reached the printer.
        SetLastError(ERROR_SUCCESS);
        ended = EndDocPrinter(printer) != FALSE;
        if (!ended)
            NoteSpoolerFailure(FailureKind::JobRefused);
    } else if (documentStarted) {
        AbortPrinter(printer);
    }
    documentStarted = false;
    pageStarted = false;
    Close();
    return ended;
}

void CRawJob::Close()
{
    // The failure's own error stays the thread's last error, not the close's.
    const DWORD error = GetLastError();
    ClosePrinter(printer);
    printer = nullptr;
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
