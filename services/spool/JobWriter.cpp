#include <windows.h>
#include <winspool.h>

#include "page/HostServicesPage.h"
#include "spool/FlushPrinterApi.h"

namespace {

// Hands a block to the spooler until all of it is taken or a call fails;
// write is one spooler call (printer, bytes, length, taken) -> success.
template <typename Write>
BOOL WriteAll(const BYTE* bytes, DWORD length, Write write)
{
    BOOL ok = TRUE;
    while (ok && length > 0 && bytes) {
        DWORD taken = 0;
        ok = write(bytes, length, &taken);
        // A call that reports success without taking anything (or more than
        // it was given) would repeat for ever or run past the block.
        if (ok && (taken == 0 || taken > length))
            ok = FALSE;
        if (!ok)
            break;
        length -= taken;
        bytes += taken;
    }
    return ok;
}

}  // namespace

BOOL CHostServicesPage::WriteToJob(const BYTE* bytes, DWORD length)
{
    HANDLE printer = jobPrinter;
    return WriteAll(bytes, length, [printer](const BYTE* data, DWORD count, DWORD* taken) {
        return WritePrinter(printer, const_cast<BYTE*>(data), count, taken);
    });
}

BOOL CHostServicesPage::FlushToJob(const BYTE* bytes, DWORD length, DWORD)
{
    if (!bytes || length == 0)
        return FALSE;
    FlushPrinterFn flush = FindFlushPrinter();
    // Without FlushPrinter the forced packet still has to reach the job; it
    // goes out as an ordinary write.
    if (!flush)
        return WriteToJob(bytes, length);
    HANDLE printer = jobPrinter;
    return WriteAll(bytes, length, [printer, flush](const BYTE* data, DWORD count, DWORD* taken) {
        return flush(printer, const_cast<BYTE*>(data), count, taken, 0);
    });
}
