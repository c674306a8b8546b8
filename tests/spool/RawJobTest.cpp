// A block that is not there is a gap in the printer's stream: the write (or
// the flush) is refused as the spooler's refusal would be, and the job is
// aborted, not ended with what went before.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include "ImportPatch.h"
#include "SpoolerWrites.h"
#include "spool/RawJob.h"

namespace {

const wchar_t PRINTER[] = L"Virtual Inkjet";
const BYTE BLOCK[6] = {0x24, 0x01, 0x00, 0x02, 0xAB, 0xCD};

// How the jobs of this program end: the calls of EndDocPrinter and
// AbortPrinter, passed on to the spooler.
class JobEnds {
public:
    JobEnds()
        : endPatch(GetModuleHandleW(nullptr), "winspool.drv", "EndDocPrinter", reinterpret_cast<void*>(&End)),
          abortPatch(GetModuleHandleW(nullptr), "winspool.drv", "AbortPrinter", reinterpret_cast<void*>(&Abort))
    {
        realEnd = endPatch.Original<decltype(realEnd)>();
        realAbort = abortPatch.Original<decltype(realAbort)>();
        ends = aborts = 0;
    }
    bool Applied() const { return endPatch.Applied() && abortPatch.Applied(); }
    static int ends;
    static int aborts;

private:
    static BOOL WINAPI End(HANDLE printer)
    {
        ++ends;
        return realEnd(printer);
    }
    static BOOL WINAPI Abort(HANDLE printer)
    {
        ++aborts;
        return realAbort(printer);
    }
    static decltype(&EndDocPrinter) realEnd;
    static decltype(&AbortPrinter) realAbort;
    ImportPatch endPatch;
    ImportPatch abortPatch;
};
int JobEnds::ends = 0;
int JobEnds::aborts = 0;
decltype(&EndDocPrinter) JobEnds::realEnd = nullptr;
decltype(&AbortPrinter) JobEnds::realAbort = nullptr;

TEST(RawJob, ANullBlockIsARefusedWriteAndTheJobIsAborted)
{
    for (bool offerFlushPrinter : {false, true}) {
        for (bool flush : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << (flush ? "Flush" : "Write") << (offerFlushPrinter ? ", FlushPrinter offered" : ""));
            SpoolerWrites writes(offerFlushPrinter);
            ASSERT_TRUE(writes.Applied());
            JobEnds ends;
            ASSERT_TRUE(ends.Applied());
            CRawJob job;
            ASSERT_TRUE(job.Open(PRINTER));
            ASSERT_TRUE(job.Start(L"null block"));
            ASSERT_TRUE(job.Write(BLOCK, sizeof(BLOCK)));
            EXPECT_FALSE(flush ? job.Flush(nullptr, 6) : job.Write(nullptr, 6));
            EXPECT_EQ(FailureKind::JobRefused, job.Failure().kind);
            EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), job.Failure().code);
            EXPECT_FALSE(job.Write(BLOCK, sizeof(BLOCK))) << "nothing follows the gap";
            SetLastError(0xDEAD);
            EXPECT_FALSE(job.Finish());
            EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError());
            EXPECT_EQ(1, JobEnds::aborts) << "the job is aborted";
            EXPECT_EQ(0, JobEnds::ends) << "and never ended";
            ASSERT_EQ(1u, writes.calls.size()) << "the block before the gap only";
            EXPECT_FALSE(writes.calls[0].flush);
        }
    }
    // An empty block is no gap.
    SpoolerWrites writes;
    ASSERT_TRUE(writes.Applied());
    CRawJob job;
    ASSERT_TRUE(job.Open(PRINTER));
    ASSERT_TRUE(job.Start(L"empty block"));
    EXPECT_TRUE(job.Write(nullptr, 0));
    EXPECT_FALSE(job.Failure().Failed());
    EXPECT_TRUE(job.Write(BLOCK, sizeof(BLOCK)));
    EXPECT_TRUE(job.Finish());
}

}  // namespace
