// The output sink as the SCP manager uses it: packets framed in front of the
// caller's payload, each written to the open job as one block, and the job's
// answers to the spooler's partial, failing and zero-progress writes.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "PrintedJobs.h"
#include "SpoolerWrites.h"
#include "VirtualSlot.h"
#include "render/ScpManager.h"
#include "spool/OutputSink.h"
#include "spool/RawJob.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A payload with the 4 bytes the sink frames into reserved in front of it.
struct Payload {
    // The reserved bytes start as 0xEE, so a header the sink failed to write would show up in the
    // recorded packet.
    explicit Payload(const Bytes& bytes) : storage(4 + bytes.size(), 0xEE)
    {
        std::copy(bytes.begin(), bytes.end(), storage.begin() + 4);
    }
    // The sink writes its header into the four bytes before this pointer, so a bare buffer without
    // that room must not be passed in its place.
    uint8_t* Data() { return storage.data() + 4; }
    DWORD Size() const { return static_cast<DWORD>(storage.size() - 4); }
    Bytes storage;
};

// Builds the expected packet independently of the sink: mark, type, 16-bit length with the high
// byte first, then the payload. A payload of 300 bytes gives the length bytes 0x01 and 0x2C. The
// casts drop anything above 16 bits, so the result is right up to 65535 bytes.
Bytes Packet(uint8_t type, const Bytes& payload)
{
    Bytes packet(4 + payload.size());
    packet[0] = 0x24;
    packet[1] = type;
    packet[2] = static_cast<uint8_t>(payload.size() >> 8);
    packet[3] = static_cast<uint8_t>(payload.size());
    std::copy(payload.begin(), payload.end(), packet.begin() + 4);
    return packet;
}

// The values wrap after 255, so 300 bytes run from 0 to 255 and then from 0 to 43. Neighbouring
// bytes always differ, which makes a lost or shifted byte visible.
Bytes Counting(size_t length, uint8_t from = 0)
{
    Bytes bytes(length);
    std::iota(bytes.begin(), bytes.end(), from);
    return bytes;
}

// A sink made as the loader makes it, writing into a job started on the
// virtual printer whose writes are seen (and answered) in place of the spooler's.
class SinkFixture {
protected:
    explicit SinkFixture(bool offerFlushPrinter) : writes(offerFlushPrinter) {}
    // The sink is deleted here, before the members go, so the job it points to still exists. It is
    // null when Prepare stopped at an assertion. The argument 1 asks for the memory to be released
    // too, matching the new in Prepare.
    ~SinkFixture()
    {
        if (sink)
            sink->DeletingDestructor(1);
    }

    // Kept out of the constructor because the ASSERT macros return from the function they stand
    // in, which a constructor does not allow. Each fixture calls it from SetUp.
    void Prepare()
    {
        ASSERT_TRUE(writes.Applied()) << "the test program must import WritePrinter and GetProcAddress";
        ASSERT_TRUE(job.Open(VirtualPrinterName().c_str()));
        ASSERT_TRUE(job.Start(L"Sink test"));
        sink = new CSpoolerSink();
        // The sink gets its job by this assignment; while the field is null, its writes are
        // dropped and still answered as done.
        sink->job = &job;
    }

    CSpoolerSink* Sink() { return sink; }
    // at() throws when there was no such call, so a missing write fails the test instead of
    // reading past the list.
    const Bytes& Written(size_t call) { return writes.calls.at(call).bytes; }

    // Declared before job, so it is destroyed after it and the job's calls are caught to the very
    // end.
    SpoolerWrites writes;
    CRawJob job;
    CSpoolerSink* sink = nullptr;
};

class OutputSink : public testing::Test, protected SinkFixture {
protected:
    OutputSink() : SinkFixture(false) {}
    void SetUp() override { Prepare(); }
};

TEST_F(OutputSink, HoldsItsFixedFieldsAndAnswers)
{
    CSpoolerSink* sink = Sink();
    EXPECT_EQ(20u, sink->fixedA);
    EXPECT_EQ(8u, sink->fixedB);
    EXPECT_EQ(&job, sink->job);
    EXPECT_NE(nullptr, sink->buffer);
    // The three fields are OR-ed together, so the result is 0 only if each of them is 0.
    EXPECT_EQ(0u, sink->dataStopped | sink->flushMode | sink->startValue);
    EXPECT_EQ(0, sink->Fixed4(1, 2, 3, 4, 5, 6, 7, 8));
    EXPECT_EQ(0, sink->Fixed6(1, 2));
    EXPECT_EQ(0, sink->Fixed8());
    EXPECT_EQ(0, sink->Fixed9());
    EXPECT_EQ(1, sink->Fixed10());
    EXPECT_EQ(0, sink->Fixed11());
    EXPECT_EQ(0, sink->Fixed12());
    EXPECT_EQ(0, sink->Start(77, 0));
    EXPECT_EQ(77u, sink->startValue);
    // None of the calls above, Start included, may reach the spooler.
    EXPECT_TRUE(writes.calls.empty());
}

TEST_F(OutputSink, DataPacketIsOneWriteInFrontOfThePayload)
{
    Payload payload({0xAA, 0xBB, 0xCC});
    // Header and payload lie side by side in memory, which lets the sink send both with one call.
    EXPECT_EQ(0, Sink()->SendData(payload.Data(), payload.Size(), 0));
    ASSERT_EQ(1u, writes.calls.size());
    EXPECT_EQ((Bytes{0x24, 0x00, 0x00, 0x03, 0xAA, 0xBB, 0xCC}), Written(0));
    EXPECT_EQ(job.Printer(), writes.calls[0].printer) << "written to the open job";
    EXPECT_FALSE(writes.calls[0].flush);
}

TEST_F(OutputSink, CommandPacketCarriesTheLengthBigEndian)
{
    // 300 is 0x012C, so both length bytes are nonzero and a swapped or missing one is noticed.
    Bytes body = Counting(300);
    Payload payload(body);
    EXPECT_EQ(0, Sink()->SendCommand(payload.Data(), payload.Size(), 0, 0, 0, 0));
    ASSERT_EQ(1u, writes.calls.size());
    EXPECT_EQ(Packet(PACKET_COMMAND, body), Written(0));
    EXPECT_EQ((Bytes{0x24, 0x01, 0x01, 0x2C}), Bytes(Written(0).begin(), Written(0).begin() + 4));
}

TEST_F(OutputSink, LengthZeroDataIsDroppedButACommandSendsItsHeader)
{
    // An empty payload still has its four reserved bytes, so the sink has room for a header even
    // though Data() points to the end of the storage.
    Payload payload({});
    EXPECT_EQ(0, Sink()->SendData(payload.Data(), 0, 0));
    EXPECT_TRUE(writes.calls.empty()) << "an empty data packet is not written";
    EXPECT_EQ(0, Sink()->SendCommand(payload.Data(), 0, 0, 0, 0, 0));
    ASSERT_EQ(1u, writes.calls.size());
    EXPECT_EQ((Bytes{0x24, 0x01, 0x00, 0x00}), Written(0));
}

TEST_F(OutputSink, StopDataDropsDataUntilTheNextStart)
{
    Payload command({0x01, 0x82});
    Payload data({0x42});
    // The last argument of 1 stops the data that follows; the command carrying it is itself still
    // written.
    EXPECT_EQ(0, Sink()->SendCommand(command.Data(), command.Size(), 0, 0, 0, 1));
    EXPECT_EQ(1u, Sink()->dataStopped);
    EXPECT_EQ(0, Sink()->SendData(data.Data(), data.Size(), 0)) << "dropped, not refused";
    // Commands keep going out while data is stopped.
    EXPECT_EQ(0, Sink()->SendCommand(command.Data(), command.Size(), 0, 0, 0, 0));
    // Start clears the stop, so the same data that was dropped above is now written.
    EXPECT_EQ(0, Sink()->Start(0, 0));
    EXPECT_EQ(0, Sink()->SendData(data.Data(), data.Size(), 0));
    ASSERT_EQ(3u, writes.calls.size()) << "command, command, then data again after Start";
    EXPECT_EQ(Packet(PACKET_COMMAND, {0x01, 0x82}), Written(0));
    EXPECT_EQ(Packet(PACKET_COMMAND, {0x01, 0x82}), Written(1));
    EXPECT_EQ(Packet(PACKET_DATA, {0x42}), Written(2));
}

// Flush mode, with the spooler offering FlushPrinter or not (Wine has none:
// the forced packet then goes out as an ordinary write).
class FlushMode : public testing::TestWithParam<bool>, protected SinkFixture {
protected:
    // The parameter decides whether a lookup of FlushPrinter succeeds, which is how both kinds of
    // spooler are covered.
    FlushMode() : SinkFixture(GetParam()) {}
    void SetUp() override { Prepare(); }
};

TEST_P(FlushMode, OnlyForcedPacketsGoOut)
{
    bool flushPrinter = GetParam();
    Payload data({0x10, 0x20});
    Sink()->EnterFlushMode();
    EXPECT_EQ(SINK_E_FAIL, Sink()->SendData(data.Data(), data.Size(), 0));
    EXPECT_EQ(SINK_E_FAIL, Sink()->SendCommand(data.Data(), data.Size(), 0, 0, 0, 0));
    EXPECT_EQ(SINK_E_FAIL,
              Sink()->SendDataFrom([](void*, uint8_t*, DWORD, DWORD*, void*, DWORD*) { return 0; }, nullptr));
    EXPECT_TRUE(writes.calls.empty()) << "refused packets write nothing";

    // The third argument of SendData and the fifth of SendCommand mark a packet as forced, and
    // forced packets pass in flush mode.
    EXPECT_EQ(0, Sink()->SendData(data.Data(), data.Size(), 1));
    EXPECT_EQ(0, Sink()->SendCommand(data.Data(), data.Size(), 0, 0, 1, 0));
    ASSERT_EQ(2u, writes.calls.size());
    EXPECT_EQ(Packet(PACKET_DATA, {0x10, 0x20}), writes.calls[0].bytes);
    EXPECT_EQ(Packet(PACKET_COMMAND, {0x10, 0x20}), writes.calls[1].bytes);
    // The packets are the same for both spoolers; just the function they arrive through differs.
    for (const SpoolerWrites::Call& call : writes.calls) {
        EXPECT_EQ(flushPrinter, call.flush) << (flushPrinter ? "through FlushPrinter" : "through WritePrinter");
        EXPECT_EQ(job.Printer(), call.printer);
    }

    EXPECT_EQ(0, Sink()->Start(0, 0));
    // Not forced, so this packet can go out only if Start has ended flush mode.
    EXPECT_EQ(0, Sink()->SendData(data.Data(), data.Size(), 0));
    EXPECT_FALSE(writes.calls.back().flush) << "Start ends flush mode";
}

INSTANTIATE_TEST_SUITE_P(Spoolers, FlushMode, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithFlushPrinter" : "WithoutFlushPrinter";
                         });

// A callback that hands out the chunks of a script, one per call.
struct Pull {
    // count is reported to the sink as it stands, even when it exceeds the capacity, and last is
    // passed on unchanged, so a script can also misbehave.
    struct Chunk {
        DWORD count;
        DWORD last;
    };
    std::vector<Chunk> chunks;
    size_t next = 0;
    // Gets one entry for each callback call, including one that raises, so its size is the number
    // of calls.
    std::vector<uint8_t*> destinations;
    std::vector<DWORD> capacities;
    // Stays true only while each call has passed a null reserved argument.
    bool reservedNull = true;
    bool raise = false;

    // A static function has no object of its own, so the script travels through the context
    // pointer. The call is recorded before anything can throw.
    static int __cdecl Callback(void* context, uint8_t* destination, DWORD capacity, DWORD* count, void* reserved,
                                DWORD* last)
    {
        Pull* pull = static_cast<Pull*>(context);
        pull->destinations.push_back(destination);
        pull->capacities.push_back(capacity);
        pull->reservedNull = pull->reservedNull && reserved == nullptr;
        if (pull->raise)
            throw std::runtime_error("the renderer's data source failed");
        // at() throws when the sink pulls beyond the script. The sink turns an exception into
        // SINK_E_FAIL, so one pull too many fails the test.
        const Chunk& chunk = pull->chunks.at(pull->next++);
        // next has already moved on, so the first chunk starts at 16 and the second at 32, which
        // tells their bytes apart. The loop stops at the capacity although the full count is
        // reported below.
        for (DWORD i = 0; i < chunk.count && i < capacity; ++i)
            destination[i] = static_cast<uint8_t>(pull->next * 16 + i);
        *count = chunk.count;
        *last = chunk.last;
        return 0;
    }
};

TEST_F(OutputSink, PulledDataGoesOutInChunksOfTheSinksBuffer)
{
    Pull pull;
    // The first chunk fills the buffer exactly: 8192 is 0x2000, and with the header the write is
    // 8196 bytes long. The second is 100 bytes, or 0x64.
    pull.chunks = std::vector<Pull::Chunk>{{8192, 0}, {100, 1}};
    EXPECT_EQ(0, Sink()->SendDataFrom(&Pull::Callback, &pull));
    ASSERT_EQ(2u, writes.calls.size());
    EXPECT_EQ((Bytes{0x24, 0x00, 0x20, 0x00}), Bytes(Written(0).begin(), Written(0).begin() + 4));
    EXPECT_EQ(8196u, Written(0).size());
    EXPECT_EQ((Bytes{0x24, 0x00, 0x00, 0x64}), Bytes(Written(1).begin(), Written(1).begin() + 4));
    EXPECT_EQ(104u, Written(1).size());
    // The last byte of the second chunk has index 99, so its value is 32 + 99 = 131.
    EXPECT_EQ(static_cast<uint8_t>(2 * 16 + 99), Written(1).back()) << "the payload is what the callback wrote";
    for (size_t call = 0; call < 2; ++call) {
        // Both chunks are written to the same place, so the sink has to send one before it asks
        // for the next.
        EXPECT_EQ(Sink()->buffer + 4, pull.destinations[call]) << "the callback writes behind the header room";
        EXPECT_EQ(8192u, pull.capacities[call]);
    }
    EXPECT_TRUE(pull.reservedNull);
}

TEST_F(OutputSink, PullEndsAtAnEmptyChunkOrTheLastOne)
{
    // calls counts how often the callback runs and writes the packets that go out. They differ
    // when an empty chunk ends the pull, because it is asked for but not sent.
    struct Case {
        std::vector<Pull::Chunk> chunks;
        size_t calls;
        size_t writes;
    };
    const Case cases[] = {
        {{{0, 0}}, 1, 0},           // nothing at all
        {{{10, 0}, {0, 0}}, 2, 1},  // stops at the empty chunk
        {{{10, 2}, {5, 1}}, 2, 2},  // only exactly 1 ends the pull
    };
    for (const Case& c : cases) {
        // The cases share one sink and one record of writes, so the count has to start afresh.
        writes.calls.clear();
        Pull pull;
        pull.chunks = c.chunks;
        EXPECT_EQ(0, Sink()->SendDataFrom(&Pull::Callback, &pull));
        EXPECT_EQ(c.calls, pull.destinations.size()) << "callback calls for " << c.chunks.size() << " chunks";
        EXPECT_EQ(c.writes, writes.calls.size());
    }
    EXPECT_EQ(0, Sink()->SendDataFrom(nullptr, nullptr)) << "no callback: nothing to pull";
}

TEST_F(OutputSink, FailingOrOverlongPullAnswersMinusSixAndTheSinkGoesOn)
{
    Pull raising;
    raising.raise = true;
    EXPECT_EQ(SINK_E_FAIL, Sink()->SendDataFrom(&Pull::Callback, &raising)) << "an exception stays inside the sink";

    // More than the buffer holds would send bytes the callback never wrote.
    Pull overlong;
    // One byte more than the capacity of 8192: the callback fills 8192 bytes but reports 8193.
    overlong.chunks = std::vector<Pull::Chunk>{{8193, 1}};
    EXPECT_EQ(SINK_E_FAIL, Sink()->SendDataFrom(&Pull::Callback, &overlong));
    EXPECT_TRUE(writes.calls.empty());

    // The same sink must still send an ordinary packet after both failed pulls.
    Payload payload({0x01});
    EXPECT_EQ(0, Sink()->SendData(payload.Data(), payload.Size(), 0));
    EXPECT_EQ(1u, writes.calls.size());
}

// The header holds 16 bits of length: a longer payload is refused whole.
TEST_F(OutputSink, APayloadLongerThanItsHeaderCanFrameIsRefusedAndNothingWritten)
{
    // Cut to 16 bits, 0x10000 would be framed as length 0 and 0x12345 as 0x2345. Such headers look
    // valid but would leave the reader in the middle of the payload, hence the refusal of the
    // whole packet.
    const struct {
        DWORD length;
        bool command;
        bool flush;
        int result;
    } cases[] = {{0xFFFF, false, false, 0},
                 {0x10000, false, false, SINK_E_FAIL},
                 {0xFFFF, true, false, 0},
                 {0x10000, true, false, SINK_E_FAIL},
                 {0x12345, true, true, SINK_E_FAIL}};
    for (const auto& c : cases) {
        writes.calls.clear();
        // Start also ends flush mode, so a case does not depend on the ones before it.
        Sink()->Start(0, 0);
        if (c.flush)
            Sink()->EnterFlushMode();
        Payload payload(Counting(c.length));
        // Both calls pass 1 for forced. Otherwise the flush case would be refused because of the
        // mode, and its length would go untested.
        const int result = c.command ? Sink()->SendCommand(payload.Data(), c.length, 0, 0, 1, 0)
                                     : Sink()->SendData(payload.Data(), c.length, 1);
        const char* what = c.command ? "a command" : "data";
        EXPECT_EQ(c.result, result) << what << " of " << c.length << " bytes";
        if (c.result != 0) {
            EXPECT_TRUE(writes.calls.empty()) << what << " of " << c.length << " bytes: nothing of it is written";
            continue;
        }
        ASSERT_EQ(1u, writes.calls.size()) << what << " of " << c.length << " bytes";
        EXPECT_EQ(Packet(c.command ? PACKET_COMMAND : PACKET_DATA, Counting(c.length)), Written(0))
            << what << " of " << c.length << " bytes, framed whole";
    }
    // A refused packet is no failure of the job, because none of its bytes were promised to the
    // printer.
    EXPECT_FALSE(job.Failure().Failed()) << "the job keeps what it was given";
}

TEST_F(OutputSink, SpoolerFailuresAreNotTheRenderersConcernButTheJobsFailure)
{
    writes.answer = SpoolerWrites::Answer::Fail;
    Payload payload({0x01, 0x02});
    // The two methods report success differently, SendData with 0 and WriteRaw with 1, and both do
    // so here although the spooler fails. The loss is recorded in the job.
    EXPECT_EQ(0, Sink()->SendData(payload.Data(), payload.Size(), 0));
    EXPECT_EQ(1, Sink()->WriteRaw(payload.Data(), payload.Size()));
    EXPECT_EQ(1u, writes.calls.size())
        << "after a failed write the job takes nothing more: the rest would follow a gap";
    EXPECT_EQ(FailureKind::JobRefused, job.Failure().kind);
    EXPECT_FALSE(job.Finish()) << "a job that lost bytes is not ended";
}

TEST_F(OutputSink, BetweenJobsWritesGoNowhere)
{
    // Without a job the sink gives the same answers as with one.
    Sink()->job = nullptr;
    Payload payload({0x01, 0x02});
    EXPECT_EQ(0, Sink()->SendData(payload.Data(), payload.Size(), 0));
    EXPECT_EQ(1, Sink()->WriteRaw(payload.Data(), payload.Size()));
    EXPECT_TRUE(writes.calls.empty());
}

// answer and take set how the spooler responds, take being the most it accepts in one call. result
// and calls are what the job should return and how many spooler calls it should need.
struct WriteCase {
    const char* name;
    bool flush;
    SpoolerWrites::Answer answer;
    DWORD take;
    DWORD length;
    bool result;
    size_t calls;
};

void PrintTo(const WriteCase& c, std::ostream* out)
{
    *out << c.name;
}

class JobWrite : public testing::TestWithParam<WriteCase> {};

// Follows the block through the recorded calls: after each one the job must offer exactly what is
// left. InParts writes 304 bytes at 100 a call, so the calls are offered 304, 204, 104 and 4
// bytes.
TEST_P(JobWrite, WritesTheRestUntilDoneOrStuck)
{
    const WriteCase& c = GetParam();
    SpoolerWrites writes(c.flush);
    ASSERT_TRUE(writes.Applied());
    CRawJob job;
    ASSERT_TRUE(job.Open(VirtualPrinterName().c_str()));
    ASSERT_TRUE(job.Start(L"Write test"));
    writes.answer = c.answer;
    writes.take = c.take;
    Bytes block = Counting(c.length, 7);
    // The empty cases pass a null pointer with length 0, which must succeed without a spooler
    // call.
    const void* bytes = block.empty() ? nullptr : block.data();
    bool result = c.flush ? job.Flush(bytes, c.length) : job.Write(bytes, c.length);
    EXPECT_EQ(c.result, result) << c.name;
    ASSERT_EQ(c.calls, writes.calls.size()) << c.name;
    Bytes taken;
    for (const SpoolerWrites::Call& call : writes.calls) {
        EXPECT_EQ(c.flush, call.flush) << c.name;
        EXPECT_EQ(job.Printer(), call.printer);
        // Each call is offered the rest of the block.
        EXPECT_EQ(Bytes(block.begin() + static_cast<long>(taken.size()), block.end()), call.bytes) << c.name;
        // The same limit SpoolerWrites applies. take is 0 in the failing cases, so nothing counts
        // as taken there.
        size_t took = std::min<size_t>(c.take, call.bytes.size());
        taken.insert(taken.end(), call.bytes.begin(), call.bytes.begin() + static_cast<long>(took));
    }
    if (c.result && c.length) {
        EXPECT_EQ(block, taken) << c.name;
    }
    EXPECT_EQ(c.result, !job.Failure().Failed()) << c.name;
    if (!c.result) {
        const size_t before = writes.calls.size();
        // Write is tried even when Flush was the call that failed, because the failure belongs to
        // the job and not to one method.
        EXPECT_FALSE(job.Write(block.data(), 1)) << "a job that failed takes no more writes";
        EXPECT_EQ(before, writes.calls.size());
    }
}

// A take of 0xFFFFFFFF sets no limit. FlushInParts offers 250, 150 and 50 bytes, which makes three
// calls.
INSTANTIATE_TEST_SUITE_P(
    Answers, JobWrite,
    testing::Values(WriteCase{"Whole", false, SpoolerWrites::Answer::Take, 0xFFFFFFFF, 304, TRUE, 1},
                    WriteCase{"InParts", false, SpoolerWrites::Answer::Take, 100, 304, TRUE, 4},
                    WriteCase{"OneByteACall", false, SpoolerWrites::Answer::Take, 1, 9, TRUE, 9},
                    WriteCase{"Failing", false, SpoolerWrites::Answer::Fail, 0, 304, FALSE, 1},
                    WriteCase{"TakingNothing", false, SpoolerWrites::Answer::TakeNothing, 0, 304, FALSE, 1},
                    WriteCase{"Empty", false, SpoolerWrites::Answer::Take, 0xFFFFFFFF, 0, TRUE, 0},
                    WriteCase{"FlushInParts", true, SpoolerWrites::Answer::Take, 100, 250, TRUE, 3},
                    WriteCase{"FlushTakingNothing", true, SpoolerWrites::Answer::TakeNothing, 0, 250, FALSE, 1},
                    WriteCase{"FlushEmpty", true, SpoolerWrites::Answer::Take, 0xFFFFFFFF, 0, TRUE, 0}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// No spooler call is replaced here, so the packets take the real way to the virtual printer.
TEST(OutputSinkJob, PacketsReachTheVirtualPrinterByteForByte)
{
    PrintedJobs jobs;
    CRawJob job;
    ASSERT_TRUE(job.Open(VirtualPrinterName().c_str()));
    ASSERT_TRUE(job.Start(L"Sink"));
    CSpoolerSink* sink = new CSpoolerSink();
    sink->job = &job;

    Payload command({0x01, 0x02, 0x00, 0x04});
    Payload data(Counting(600));
    Pull pull;
    pull.chunks = std::vector<Pull::Chunk>{{8192, 0}, {3, 1}};
    EXPECT_EQ(0, sink->SendCommand(command.Data(), command.Size(), 0, 0, 0, 0));
    EXPECT_EQ(0, sink->SendData(data.Data(), data.Size(), 0));
    EXPECT_EQ(0, sink->SendDataFrom(&Pull::Callback, &pull));
    // The sink holds no bytes back, so it can be deleted before the job is finished.
    sink->DeletingDestructor(1);
    EXPECT_TRUE(job.Finish());

    // The whole job should be 8 + 604 + 8196 + 7 = 8815 bytes: one command, one data packet and
    // two pulled chunks, each with its header.
    Bytes expected = Packet(PACKET_COMMAND, {0x01, 0x02, 0x00, 0x04});
    Bytes second = Packet(PACKET_DATA, Counting(600));
    expected.insert(expected.end(), second.begin(), second.end());
    for (size_t chunk = 0; chunk < 2; ++chunk) {
        DWORD count = pull.chunks[chunk].count;
        Bytes payload(count);
        // Repeats the formula of Pull::Callback, where next is already chunk + 1 when the bytes
        // are written.
        for (DWORD i = 0; i < count; ++i)
            payload[i] = static_cast<uint8_t>((chunk + 1) * 16 + i);
        Bytes packet = Packet(PACKET_DATA, payload);
        expected.insert(expected.end(), packet.begin(), packet.end());
    }
    std::vector<Bytes> printed = jobs.Since();
    ASSERT_EQ(1u, printed.size());
    EXPECT_EQ(expected, printed[0]);
}

// The renderer calls these by position (slots are pointer-sized: 4 bytes
// apart on x86, 8 on x64 and arm64).
template <typename Member>
ptrdiff_t Slot(Member member)
{
    const long offset = VirtualSlotOffset(member);
    // A byte offset of 104 on x64, or 52 on x86, is slot 13. Negative offsets are caught first,
    // since -1 divided by the pointer size gives 0 and would pass for the first slot.
    return offset < 0 ? -1 : offset / static_cast<ptrdiff_t>(sizeof(void*));
}

// The order of this array is the required order of the table. A virtual method inserted into
// CSpoolerSink moves the ones after it and shows up here.
TEST(SharedTables, SinkSlotsKeepTheirPositions)
{
    const ptrdiff_t slots[] = {
        Slot(&CSpoolerSink::DeletingDestructor),
        Slot(&CSpoolerSink::SendDataFrom),
        Slot(&CSpoolerSink::SendData),
        Slot(&CSpoolerSink::SendCommand),
        Slot(&CSpoolerSink::Fixed4),
        Slot(&CSpoolerSink::Start),
        Slot(&CSpoolerSink::Fixed6),
        Slot(&CSpoolerSink::EnterFlushMode),
        Slot(&CSpoolerSink::Fixed8),
        Slot(&CSpoolerSink::Fixed9),
        Slot(&CSpoolerSink::Fixed10),
        Slot(&CSpoolerSink::Fixed11),
        Slot(&CSpoolerSink::Fixed12),
        Slot(&CSpoolerSink::WriteRaw),
        Slot(&CSpoolerSink::FlushRaw),
    };
    // The bound repeats the number of entries above and has to grow with them.
    for (ptrdiff_t i = 0; i < 15; ++i)
        EXPECT_EQ(i, slots[i]) << "sink slot " << i;
}

TEST(SharedTables, ScpManagerSlotsKeepTheirPositions)
{
    // Positions are written out because the list has gaps: 8 to 10, 12 and 15 to 25 are not
    // checked here.
    const std::pair<ptrdiff_t, ptrdiff_t> slots[] = {
        {0, Slot(&IScpManager::DeletingDestructor)},
        {1, Slot(&IScpManager::BeginJob)},
        {2, Slot(&IScpManager::EndJob)},
        {3, Slot(&IScpManager::OpenPage)},
        {4, Slot(&IScpManager::ClosePage)},
        {5, Slot(&IScpManager::SetPlaneFormats)},
        {6, Slot(&IScpManager::WriteRasterLine)},
        {7, Slot(&IScpManager::SkipLines)},
        {11, Slot(&IScpManager::StartBlock)},
        {13, Slot(&IScpManager::SetAlignment)},
        {14, Slot(&IScpManager::GetAlignment)},
        {26, Slot(&IScpManager::SetProgress)},
    };
    for (const auto& slot : slots)
        EXPECT_EQ(slot.first, slot.second) << "SCP manager position " << slot.first;
}

}  // namespace
