/*
 * Sends bytes to a printer as one raw job. SendPmlAction has BuildPmlCommand write a single
 * command into a locked scratch block, then passes the range from start to the advanced cursor to
 * SendRawJob. SendRawJob checks the range and hands it to SendWholeJob; it also serves callers
 * that bring their own bytes.
 */
#include "pml/PmlJob.h"

#include <windows.h>

#include "pml/PmlCommand.h"
#include "spool/RawJob.h"
#include "support/ByteHelpers.h"
#include "support/ExceptSetLastErr.h"
#include "support/MemBlock.h"

namespace {

constexpr unsigned ACTION_BUFFER_BYTES = 64;

}  // namespace

int SendPmlAction(const wchar_t* printerName, int code, const wchar_t* jobName, JobFailure* failure)
{
    if (!printerName || IsBadReadPtr(printerName, sizeof(wchar_t)) || (code != PML_CLEAN && code != PML_PRIME))
        return 0;
    CMemBlock buffer;
    CLastErrorOnFailure lastError;
    try {
        if (buffer.Alloc(ACTION_BUFFER_BYTES, MB_ZEROINIT | MB_ALIGN4) != 0)
            RaiseLastError(ERROR_NOT_ENOUGH_MEMORY);
        auto* start = static_cast<uint8_t*>(buffer.Lock());
        if (!start)
            RaiseLastError(ERROR_NOT_ENOUGH_MEMORY);
        uint8_t* cursor = start;
        uint8_t* const end = start + ACTION_BUFFER_BYTES;
        // Both accepted codes ignore the values, so null with a count of 0 passes. The command
        // fills 22 of the 64 bytes.
        int result = BuildPmlCommand(code, nullptr, 0, &cursor, end);
        if (cursor < start || cursor > end || !buffer.IsValid())
            RaiseLastError(ERROR_INVALID_PARAMETER);
        // The job is sent before Unlock because start and cursor point into the locked block.
        if (result == 1)
            result = SendRawJob(printerName, start, cursor, jobName, failure);
        buffer.Unlock();
        return result;
    } catch (...) {
        lastError.Caught();
        buffer.Unlock();
        buffer.Free();
        return 0;
    }
}

int SendRawJob(const wchar_t* printerName, const void* start, const void* end, const wchar_t* jobName,
               JobFailure* failure)
{
    // An empty range is refused like a reversed one, so no job is started without data.
    if (!printerName || !start || !end || start >= end)
        return 0;
    const auto length = static_cast<DWORD>(static_cast<const uint8_t*>(end) - static_cast<const uint8_t*>(start));
    if (!IsWritable(start, length))
        return 0;
    CLastErrorOnFailure lastError;
    try {
        return SendWholeJob(printerName, jobName ? jobName : L"Printer Service", start, length, failure) ? 1 : 0;
    } catch (...) {
        lastError.Caught();
        return 0;
    }
}
