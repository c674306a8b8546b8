#pragma once
#include <windows.h>

#include "support/JobFailure.h"

// One RAW spooler job of one page, from opening the printer to closing it.
// Writes hand the spooler a whole block, call after call, and a call that
// takes nothing counts as a failure. A job that was started and then failed
// in any way, or into which nothing was written, is aborted, never ended, so
// that no empty, partial or cut-off job is printed; the destructor closes
// whatever is still open.
//
//     CRawJob job;
//     if (job.Open(printer) && job.Start(name) && job.Write(bytes, size))
//         ...
//     BOOL printed = job.Finish();
class CRawJob final {
public:
    CRawJob() = default;
    ~CRawJob();
    CRawJob(const CRawJob&) = delete;
    CRawJob& operator=(const CRawJob&) = delete;

    // OpenPrinterW with the spooler's default access. The name must outlive the job.
    bool Open(const wchar_t* printerName);
    // StartDocPrinterW (level 1, output file "", data type "RAW"), then StartPagePrinter.
    bool Start(const wchar_t* documentName);
    // The whole block through WritePrinter. Once a write failed, every later
    // one fails at once: what follows a gap is no longer the printer's stream.
    // A null block of some length is refused as a failed write (87).
    bool Write(const void* bytes, DWORD length);
    // The same through FlushPrinter where the spooler has it, else as a write.
    bool Flush(const void* bytes, DWORD length);
    // Records a failure of the job's content (a renderer that could not be
    // loaded, for example): the job will be aborted.
    void Fail(FailureKind kind, DWORD code, const wchar_t* detail = nullptr);
    // Ends the page and the document when everything went through and the job
    // holds at least one byte, otherwise aborts the job; closes the printer.
    // True when the job was ended whole.
    bool Finish();

    HANDLE Printer() const { return printer; }
    const JobFailure& Failure() const { return failure; }

private:
    template <typename Call>
    bool WriteAll(const BYTE* bytes, DWORD length, const wchar_t* callName, Call call);
    void NoteSpoolerFailure(FailureKind kind, const wchar_t* call);
    bool RefuseNoBlock(const wchar_t* callName);
    void Close();

    HANDLE printer = nullptr;
    const wchar_t* printerName = nullptr;
    bool documentStarted = false;
    bool pageStarted = false;
    DWORD written = 0;
    JobFailure failure;
};

// A job carrying one block of bytes: the way canned streams and PML commands
// go out. True when the whole block was taken and the job ended; otherwise
// the failure says why (failure may be null).
bool SendWholeJob(const wchar_t* printerName, const wchar_t* documentName, const void* bytes, DWORD length,
                  JobFailure* failure);
