// The clean and prime streams of the driver's resource DLL, read as a page
// reads them (a copy of the host's resource module record) and checked packet
// by packet against the printer's language (docs/printer-language.md).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "HostResourceRecord.h"
#include "ProgramFolder.h"
#include "StreamPackets.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"

namespace {

// The 82 packets take 4 header bytes each, 328 in all, which leaves 111937 bytes of payload.
constexpr DWORD STREAM_SIZE = 112265;
constexpr uint16_t JOB_START = 0x0101;
constexpr uint16_t JOB_END = 0x0102;
constexpr uint16_t PAGE_SETUP = 0x0110;
constexpr uint16_t PLANE_FORMATS = 0x0111;
constexpr uint16_t END_PAGE = 0x0112;
constexpr uint16_t RASTER = 0x0120;
constexpr uint16_t SERVICE = 0x0182;

// A view only: nothing here frees the bytes, and a null pointer means the module has no such
// stream.
struct Stream {
    const uint8_t* bytes = nullptr;
    DWORD size = 0;
};

class StoredStreams : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<HostResourceRecord>(FileBesideProgram(L"svcres.dll"));
        module = std::make_unique<CResourceModule>(*host->AsResourceModule());
        ASSERT_EQ(1, module->IsValid()) << "a copy of a well-formed host record is valid";
    }

    Stream Load(int id)
    {
        Stream s;
        // A value no stream has, so a size of 0 afterwards proves that the module wrote it.
        s.size = 0xDEADBEEF;
        s.bytes = static_cast<const uint8_t*>(module->LoadPrinterStream(id, &s.size));
        return s;
    }

    // Declared before module, so the host record outlives the copy made from it.
    std::unique_ptr<HostResourceRecord> host;
    std::unique_ptr<CResourceModule> module;
};

// Walks each stream once, counting packets and payload, then checks the totals and the commands at
// both ends. The numbers are fixed, so a changed stream needs new ones here.
TEST_F(StoredStreams, FramingSizesAndCounts)
{
    for (int id : {IDR_STREAM_CLEAN, IDR_STREAM_PRIME}) {
        SCOPED_TRACE(::testing::Message() << "stream " << id);
        const Stream s = Load(id);
        ASSERT_NE(nullptr, s.bytes) << "type 275 stream present in svcres.dll";
        ASSERT_EQ(STREAM_SIZE, s.size);

        std::string fault;
        const auto packets = SplitPackets(s.bytes, s.size, &fault);
        EXPECT_EQ("", fault) << "every packet framed, the last one ending at the stream's end";
        ASSERT_EQ(82u, packets.size());

        size_t commands = 0, data = 0, payload = 0;
        // Each command sets this anew and data packets leave it alone, so several data packets may
        // follow one RASTER, but none may follow another command.
        bool rasterOpen = false;
        for (const StreamPacket& p : packets) {
            payload += p.length;
            if (p.type == 1) {
                ++commands;
                EXPECT_EQ(p.length, p.CommandLength())
                    << "command 0x" << std::hex << p.Code() << std::dec << " at offset " << p.offset
                    << ": its length field equals its payload length";
                rasterOpen = p.Code() == RASTER;
            } else {
                ++data;
                EXPECT_TRUE(rasterOpen) << "data packet at offset " << p.offset << " follows a RASTER command";
            }
        }
        EXPECT_EQ(42u, commands);
        EXPECT_EQ(40u, data);
        // Headers and payloads together must add up to the size, so no byte lies outside a packet.
        EXPECT_EQ(size_t(STREAM_SIZE), payload + 4 * packets.size()) << "4 header bytes per packet";

        const uint16_t opening[] = {JOB_START, SERVICE, PAGE_SETUP, PLANE_FORMATS};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(opening[i], packets[i].Code()) << "command " << i << " of the stream";
        // Indexes 80 and 81 are the last two of the 82 packets asserted above.
        EXPECT_EQ(END_PAGE, packets[80].Code());
        EXPECT_EQ(JOB_END, packets[81].Code());
    }
}

TEST_F(StoredStreams, DifferOnlyInTheServiceActionByte)
{
    const Stream clean = Load(IDR_STREAM_CLEAN);
    const Stream prime = Load(IDR_STREAM_PRIME);
    ASSERT_NE(nullptr, clean.bytes);
    ASSERT_NE(nullptr, prime.bytes);
    ASSERT_EQ(clean.size, prime.size);

    std::string fault;
    size_t service = 0, services = 0;
    for (const StreamPacket& p : SplitPackets(clean.bytes, clean.size, &fault)) {
        if (p.type == 1 && p.Code() == SERVICE) {
            ++services;
            EXPECT_EQ(5u, p.length) << "code, length and one action byte";
            // Skips the 4 header bytes, then 2 bytes of code and 2 of length, to land on the
            // action byte. The payload length of 5 is 2 + 2 + 1.
            service = p.offset + 4 + 4;
        }
    }
    // service holds the offset of the last match, so it is meaningful only when there is exactly
    // one.
    ASSERT_EQ(1u, services) << "one command with code 0x0182";

    // where likewise keeps the last difference, which is why the count is checked along with it.
    size_t differing = 0, where = 0;
    for (DWORD i = 0; i < clean.size; ++i) {
        if (clean.bytes[i] != prime.bytes[i]) {
            ++differing;
            where = i;
        }
    }
    EXPECT_EQ(1u, differing) << "the streams differ in exactly one byte";
    EXPECT_EQ(service, where) << "the action byte of the 0x0182 command";
    EXPECT_EQ(4, clean.bytes[service]) << "4: clean";
    EXPECT_EQ(5, prime.bytes[service]) << "5: prime";
}

TEST_F(StoredStreams, PatternStreamsAreNotInTheRenderedPrintersResources)
{
    for (int id : {IDR_STREAM_ALIGNMENT, IDR_STREAM_ACCURACY}) {
        const Stream s = Load(id);
        EXPECT_EQ(nullptr, s.bytes) << "stream " << id;
        EXPECT_EQ(0u, s.size) << "stream " << id << ": a valid module reports size 0 for a missing stream";
    }
}

TEST(StreamPacketSplit, FaultsNameTheirOffset)
{
    struct Case {
        std::vector<uint8_t> bytes;
        const char* fault;
        size_t packets;
    };
    // The offset in a fault is where the broken packet starts, not the byte that is wrong: in the
    // fourth case the header promises 2 bytes, 1 is there, and the offset is 0. Packets before the
    // fault are still returned.
    const Case cases[] = {
        {{0x24, 1, 0, 4, 1, 2, 0, 4}, "", 1},
        {{0x24, 0, 0, 0, 0x25, 0, 0, 0}, "no packet mark at offset 4", 1},
        {{0x24, 0, 0, 0, 0x24, 2, 0, 0}, "packet type 2 at offset 4", 1},
        {{0x24, 0, 0, 2, 7}, "payload past the end at offset 0", 0},
        {{0x24, 0, 0, 0, 0x24, 0}, "header cut short at offset 4", 1},
    };
    for (const Case& c : cases) {
        // Preset so that the first case proves a clean split empties the text instead of leaving
        // it alone.
        std::string fault = "unset";
        const auto packets = SplitPackets(c.bytes.data(), c.bytes.size(), &fault);
        EXPECT_EQ(c.fault, fault);
        EXPECT_EQ(c.packets, packets.size()) << c.fault;
    }
}

}  // namespace
