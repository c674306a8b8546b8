/*
 * Pins down the bytes and the failure rules of the PML command builders. BuildPmlCommand picks
 * objects by code, AppendPmlValues walks an order table and AppendPmlSet writes a single command;
 * all of them advance the caller's cursor. A command is ESC, "&b", a decimal count and "W", then
 * the counted bytes: "PML " and a request with an object identifier and a typed value. The tests
 * run a builder on a marked buffer, then compare the bytes before the cursor, the marker after it
 * and often the last error.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "HeapHooks.h"
#include "pml/PmlCommand.h"
#include "support/MemHandle.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Set as the last error before a call, so that a different value afterwards shows that the call
// changed it.
constexpr DWORD SENTINEL = 0xDEADBEEF;
// Occurs in none of the expected commands. A stray write of this same value would go unnoticed.
constexpr uint8_t UNTOUCHED = 0xEE;

// The number counts everything after the "W": the 4 bytes "PML " plus the request. A maintenance
// request takes 3 + 6 + 3 = 12 bytes, which gives 16.
const Bytes HEADER_16 = {0x1B, '&', 'b', '1', '6', 'W', 'P', 'M', 'L', ' '};
const Bytes HEADER_17 = {0x1B, '&', 'b', '1', '7', 'W', 'P', 'M', 'L', ' '};
const Bytes HEADER_18 = {0x1B, '&', 'b', '1', '8', 'W', 'P', 'M', 'L', ' '};

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A command buffer filled with a marker, so that stray writes show.
struct Buffer {
    // The cursor points into this object's own bytes, so the cursor of a copied Buffer would still
    // point into the original.
    explicit Buffer(size_t size = 128) : bytes(size, UNTOUCHED), cursor(bytes.data()) {}
    uint8_t* end() { return bytes.data() + bytes.size(); }
    Bytes Written() const { return Bytes(bytes.data(), static_cast<const uint8_t*>(cursor)); }
    // Looks from the cursor on, so after a refused call that left the cursor at the start it
    // covers the whole buffer.
    bool RestUntouched() const
    {
        for (const uint8_t* at = cursor; at < bytes.data() + bytes.size(); ++at)
            if (*at != UNTOUCHED)
                return false;
        return true;
    }
    // Must stay declared before cursor: members are initialised in declaration order, and cursor
    // takes its address from this vector.
    Bytes bytes;
    uint8_t* cursor;
};

// An entry is a length byte and the identifier, in 8 bytes; entry 10 has only 6 identifier bytes
// and ends with a 0 as padding. Entries 1 to 9 form a 3 by 3 grid whose last two bytes are the row
// plus 2 and the column plus 5. Entry 6, for example, is row 1, column 2 and ends in 3, 7.
TEST(PmlCommand, ObjectAndOrderTables)
{
    const uint8_t maintenance[8] = {6, 1, 4, 1, 5, 1, 1, 0};
    EXPECT_EQ(0, std::memcmp(maintenance, PML_OBJECTS[10], 8));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const uint8_t entry[8] = {7, 1, 4, 1, 5, 3, uint8_t(2 + row), uint8_t(5 + column)};
            EXPECT_EQ(0, std::memcmp(entry, PML_OBJECTS[1 + row * 3 + column], 8)) << "entry " << 1 + row * 3 + column;
        }
    const uint8_t first[8] = {7, 1, 4, 1, 5, 3, 1, 7};
    EXPECT_EQ(0, std::memcmp(first, PML_OBJECTS[0], 8));
    // Orders A and B each take one grid column from top to bottom and finish with entry 0. Order C
    // starts with entry 0 and then takes the third column.
    const int16_t a[4] = {1, 4, 7, 0}, b[4] = {2, 5, 8, 0}, c[4] = {0, 3, 6, 9};
    EXPECT_EQ(0, std::memcmp(a, PML_ORDER_A, sizeof(a)));
    EXPECT_EQ(0, std::memcmp(b, PML_ORDER_B, sizeof(b)));
    EXPECT_EQ(0, std::memcmp(c, PML_ORDER_C, sizeof(c)));
}

TEST(PmlCommand, BuildWritesCommandsByteForByte)
{
    // These are 04 00, the length-prefixed identifier, then the value's type 04 and length 01. The
    // two sets stop after their type 08, because the length of their value differs from case to
    // case.
    const Bytes maintenance = {0x04, 0x00, 0x06, 0x01, 0x04, 0x01, 0x05, 0x01, 0x01, 0x04, 0x01};
    const Bytes setA = {0x04, 0x00, 0x07, 0x01, 0x04, 0x01, 0x05, 0x03, 0x02, 0x05, 0x08};
    const Bytes setB = {0x04, 0x00, 0x07, 0x01, 0x04, 0x01, 0x05, 0x03, 0x02, 0x06, 0x08};
    struct Case {
        const char* what;
        int code;
        std::vector<int32_t> values;
        Bytes expected;
    };
    // Sets A and B do not send the first value, which is why 99 and -5 appear nowhere in the
    // output. The -12 goes out as the single byte F4, so the request has 13 bytes and the count is
    // 17; 0 has no value byte at all, so its count is 16.
    const Case cases[] = {
        {"clean", PML_CLEAN, {}, Join({HEADER_16, maintenance, {0x64}})},
        {"prime", PML_PRIME, {}, Join({HEADER_16, maintenance, {0xC8}})},
        {"set A -12", PML_ALIGN_A, {99, -12}, Join({HEADER_17, setA, {0x01, 0xF4}})},
        {"set A 0", PML_ALIGN_A, {99, 0}, Join({HEADER_16, setA, {0x00}})},
        {"set B 24", PML_ALIGN_B, {-5, 24}, Join({HEADER_17, setB, {0x01, 0x18}})},
        {"set A -256", PML_ALIGN_A, {99, -256}, Join({HEADER_18, setA, {0x02, 0xFF, 0x00}})},
        {"set B 256", PML_ALIGN_B, {99, 256}, Join({HEADER_18, setB, {0x02, 0x01, 0x00}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Buffer buffer(64);
        SetLastError(SENTINEL);
        EXPECT_EQ(1, BuildPmlCommand(c.code, c.values.empty() ? nullptr : c.values.data(),
                                     static_cast<uint16_t>(c.values.size()), &buffer.cursor, buffer.end()));
        EXPECT_EQ(SENTINEL, GetLastError()) << "success leaves the last error alone";
        EXPECT_EQ(c.expected, buffer.Written());
        EXPECT_TRUE(buffer.RestUntouched()) << "nothing after the last command";
    }
}

// Values go out high byte first in as few bytes as keep them intact, and 0 takes none. A signed
// value also needs a top bit that matches its sign: 127 fits in 7F, but 128 needs 00 80. The
// unsigned type takes the same 4 bytes without a sign, so -12 becomes FF FF FF F4.
TEST(PmlCommand, ValuesAreSentInTheirShortestForm)
{
    struct Case {
        int type;
        int32_t value;
        Bytes tail;
    };
    const Case cases[] = {
        {PML_VALUE_SIGNED, 0, {0x08, 0x00}},
        {PML_VALUE_SIGNED, 60, {0x08, 0x01, 0x3C}},
        {PML_VALUE_SIGNED, 200, {0x08, 0x02, 0x00, 0xC8}},
        {PML_VALUE_SIGNED, -12, {0x08, 0x01, 0xF4}},
        {PML_VALUE_SIGNED, -200, {0x08, 0x02, 0xFF, 0x38}},
        {PML_VALUE_SIGNED, -1, {0x08, 0x01, 0xFF}},
        // Where one more byte is needed, and negative values whose low bytes are 0.
        {PML_VALUE_SIGNED, 127, {0x08, 0x01, 0x7F}},
        {PML_VALUE_SIGNED, 128, {0x08, 0x02, 0x00, 0x80}},
        {PML_VALUE_SIGNED, -128, {0x08, 0x01, 0x80}},
        {PML_VALUE_SIGNED, -129, {0x08, 0x02, 0xFF, 0x7F}},
        {PML_VALUE_SIGNED, 256, {0x08, 0x02, 0x01, 0x00}},
        {PML_VALUE_SIGNED, -255, {0x08, 0x02, 0xFF, 0x01}},
        {PML_VALUE_SIGNED, -256, {0x08, 0x02, 0xFF, 0x00}},
        {PML_VALUE_SIGNED, 32767, {0x08, 0x02, 0x7F, 0xFF}},
        {PML_VALUE_SIGNED, -32768, {0x08, 0x02, 0x80, 0x00}},
        {PML_VALUE_SIGNED, 65536, {0x08, 0x03, 0x01, 0x00, 0x00}},
        {PML_VALUE_SIGNED, -65536, {0x08, 0x03, 0xFF, 0x00, 0x00}},
        {PML_VALUE_SIGNED, -16777216, {0x08, 0x04, 0xFF, 0x00, 0x00, 0x00}},
        {PML_VALUE_SIGNED, 0x7FFFFFFF, {0x08, 0x04, 0x7F, 0xFF, 0xFF, 0xFF}},
        {PML_VALUE_SIGNED, INT32_MIN, {0x08, 0x04, 0x80, 0x00, 0x00, 0x00}},
        {PML_VALUE_UNSIGNED, 0, {0x04, 0x00}},
        {PML_VALUE_UNSIGNED, 60, {0x04, 0x01, 0x3C}},
        {PML_VALUE_UNSIGNED, 200, {0x04, 0x01, 0xC8}},
        {PML_VALUE_UNSIGNED, 300, {0x04, 0x02, 0x01, 0x2C}},
        {PML_VALUE_UNSIGNED, 256, {0x04, 0x02, 0x01, 0x00}},
        {PML_VALUE_UNSIGNED, 65536, {0x04, 0x03, 0x01, 0x00, 0x00}},
        {PML_VALUE_UNSIGNED, -12, {0x04, 0x04, 0xFF, 0xFF, 0xFF, 0xF4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.type == PML_VALUE_SIGNED ? "signed " : "unsigned ") << c.value);
        Buffer buffer;
        ASSERT_EQ(1, AppendPmlSet(PML_OBJECTS[1], c.type, &c.value, 4, &buffer.cursor, buffer.end()));
        const Bytes written = buffer.Written();
        // The 10 fixed bytes are 04 00, the length byte and the 7-byte identifier of entry 1; the
        // tail holds type, length and value. The 10-byte header comes on top of that.
        const size_t requestLength = 10 + c.tail.size();
        ASSERT_EQ(10 + requestLength, written.size());
        const std::string count = std::to_string(4 + requestLength);
        // With tails of 2 to 6 bytes the count runs from 16 to 20, so it is two digits at offsets
        // 3 and 4.
        EXPECT_EQ(count, std::string(written.begin() + 3, written.begin() + 5)) << "the count after \"&b\"";
        EXPECT_EQ(c.tail, Bytes(written.end() - c.tail.size(), written.end()));
    }
}

// The clean command has 22 bytes, yet 22 free bytes are refused and 23 are enough. The buffer
// reaches 8 bytes beyond the end passed in, so a write past that end lands on marker bytes and
// shows.
TEST(PmlCommand, CommandNeedsOneByteMoreThanItsLength)
{
    for (size_t room : {21u, 22u, 23u, 24u}) {
        SCOPED_TRACE(testing::Message() << room << " free bytes");
        Buffer buffer(room + 8);
        uint8_t* start = buffer.cursor;
        const bool fits = room >= 23;
        SetLastError(SENTINEL);
        EXPECT_EQ(fits ? 1 : 0, BuildPmlCommand(PML_CLEAN, nullptr, 0, &buffer.cursor, start + room));
        EXPECT_EQ(SENTINEL, GetLastError());
        EXPECT_EQ(fits ? start + 22 : start, buffer.cursor);
        EXPECT_TRUE(buffer.RestUntouched()) << "nothing written beyond the command";
    }
}

// A request refused for its code or count returns 0 with cursor, buffer and last error unchanged.
// For the alignment codes a null values pointer is refused even with count 0, whereas a valid
// pointer with count 0 succeeds and writes nothing, as AlignmentCountsSelectTheValues shows.
TEST(PmlCommand, RefusedRequestsWriteNothing)
{
    const int32_t values[4] = {1, 2, 3, 4};
    struct Case {
        const char* what;
        int code;
        const int32_t* values;
        uint16_t count;
    };
    const Case cases[] = {
        {"code 106", 106, values, 2},
        {"code 0", 0, values, 2},
        {"code 113", 113, values, 2},
        {"count 1 without values", PML_ALIGN_A, nullptr, 1},
        {"set A, no values", PML_ALIGN_A, nullptr, 0},
        {"set B, no values", PML_ALIGN_B, nullptr, 0},
        {"set C, no values", PML_ALIGN_C, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Buffer buffer;
        uint8_t* start = buffer.cursor;
        SetLastError(SENTINEL);
        EXPECT_EQ(0, BuildPmlCommand(c.code, c.values, c.count, &buffer.cursor, buffer.end()));
        EXPECT_EQ(SENTINEL, GetLastError());
        EXPECT_EQ(start, buffer.cursor) << "the cursor stays";
        EXPECT_TRUE(buffer.RestUntouched());
    }
}

// Sets A and B leave out the first value, so count 3 gives 2 commands, while C and C2 send from
// the first value on. No case yields more than 4 commands: C with count 5 drops the last value. B
// with count 5 sends 2, -3, 4 and 5 to objects 2, 5, 8 and 0.
TEST(PmlCommand, AlignmentCountsSelectTheValues)
{
    // All are nonzero and fit in one signed byte, so each command has exactly 23 bytes and command
    // i starts at 23 * i. A 0 would shorten its command to 22 bytes and shift those behind it.
    const int32_t values[5] = {-1, 2, -3, 4, 5};
    struct Case {
        int code;
        uint16_t count;
        size_t commands;
    };
    const Case cases[] = {{PML_ALIGN_A, 0, 0}, {PML_ALIGN_A, 1, 0}, {PML_ALIGN_B, 0, 0}, {PML_ALIGN_B, 1, 0},
                          {PML_ALIGN_A, 3, 2}, {PML_ALIGN_B, 5, 4}, {PML_ALIGN_C, 0, 0}, {PML_ALIGN_C, 2, 2},
                          {PML_ALIGN_C, 5, 4}, {PML_ALIGN_C2, 4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << ", count " << c.count);
        Buffer buffer(256);
        ASSERT_EQ(1, BuildPmlCommand(c.code, values, c.count, &buffer.cursor, buffer.end()));
        const Bytes written = buffer.Written();
        ASSERT_EQ(23 * c.commands, written.size()) << "one 23-byte command per value";
        const int16_t* order = c.code == PML_ALIGN_A ? PML_ORDER_A : c.code == PML_ALIGN_B ? PML_ORDER_B : PML_ORDER_C;
        const int first = (c.code == PML_ALIGN_A || c.code == PML_ALIGN_B) ? 1 : 0;
        for (size_t i = 0; i < c.commands; ++i) {
            const uint8_t* command = written.data() + 23 * i;
            // Offset 12 lies behind the 10-byte header and the bytes 04 00. The 8-byte object
            // entry, the type and the length follow, which puts the value at offset 22.
            EXPECT_EQ(0, std::memcmp(PML_OBJECTS[order[i]], command + 12, 8)) << "object of command " << i;
            EXPECT_EQ(static_cast<uint8_t>(values[first + i]), command[22]) << "value of command " << i;
        }
    }
}

// AppendPmlValues is not all-or-nothing. It stops at the first command that fails and returns 0,
// but the commands before it stay in the buffer, so a caller must not take 0 to mean that the
// cursor has not moved.
TEST(PmlCommand, AppendValuesKeepsCommandsBeforeABadIndex)
{
    const int32_t values[4] = {7, 8, 9, 10};
    // These lie just outside the table's indexes 0 to 10, one on either side.
    for (int16_t bad : {int16_t(11), int16_t(-1)}) {
        SCOPED_TRACE(testing::Message() << "index " << bad);
        const int16_t order[4] = {3, bad, 4, 5};
        Buffer buffer;
        EXPECT_EQ(0, AppendPmlValues(0, 4, order, values, &buffer.cursor, buffer.end()));
        ASSERT_EQ(23u, buffer.Written().size()) << "the first command stays, the cursor behind it";
        EXPECT_EQ(0, std::memcmp(PML_OBJECTS[3], buffer.bytes.data() + 12, 8));
        EXPECT_TRUE(buffer.RestUntouched());
    }
    const int16_t order[4] = {1, 2, 3, 4};
    // The next four calls share this buffer, so the check for no written bytes covers them all. A
    // negative count is treated like 0, and a missing order or values pointer fails once there is
    // a value to send.
    Buffer buffer;
    EXPECT_EQ(1, AppendPmlValues(0, 0, order, values, &buffer.cursor, buffer.end())) << "no values is success";
    EXPECT_EQ(1, AppendPmlValues(0, -3, order, values, &buffer.cursor, buffer.end()));
    EXPECT_EQ(0, AppendPmlValues(0, 1, nullptr, values, &buffer.cursor, buffer.end()));
    EXPECT_EQ(0, AppendPmlValues(0, 1, order, nullptr, &buffer.cursor, buffer.end()));
    EXPECT_TRUE(buffer.Written().empty());

    // The first command takes 23 of the 40 bytes; the 17 left are too few for the second.
    Buffer tight(40);
    EXPECT_EQ(0, AppendPmlValues(0, 2, order, values, &tight.cursor, tight.end())) << "room for one command only";
    EXPECT_EQ(23u, tight.Written().size());
}

// A read-write page followed by one that cannot be touched.
struct GuardedPages {
    // Both pages come from one allocation so that they adjoin, and only the second then loses its
    // access. An address n bytes before Forbidden() therefore has exactly n usable bytes, for n up
    // to a page.
    GuardedPages()
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        page = info.dwPageSize;
        base = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        DWORD old = 0;
        VirtualProtect(base + page, page, PAGE_NOACCESS, &old);
    }
    // MEM_RELEASE requires a size of 0 and the address VirtualAlloc returned; it frees both pages
    // at once.
    ~GuardedPages() { VirtualFree(base, 0, MEM_RELEASE); }
    uint8_t* Forbidden() const { return base + page; }
    uint8_t* base;
    unsigned page;
};

// Bad pointers must end in a plain 0, not in an access violation, and must leave the last error
// alone. Memory that begins readable but runs into the forbidden page has to be refused too, so
// looking at the first byte is not enough.
TEST(PmlCommand, AppendSetChecksEveryArgument)
{
    GuardedPages pages;
    ASSERT_NE(nullptr, pages.base);
    const int32_t value = 5;
    Buffer buffer;
    uint8_t* start = buffer.cursor;
    uint8_t* nullCursor = nullptr;
    uint8_t* forbiddenCursor = pages.Forbidden();
    auto** forbiddenCursorAddress = reinterpret_cast<uint8_t**>(pages.Forbidden());
    const uint8_t* object = PML_OBJECTS[1];
    // An entry whose identifier runs into the forbidden page.
    uint8_t* cutEntry = pages.Forbidden() - 3;
    // The length announces 7 identifier bytes, but only 2 are left before the forbidden page.
    cutEntry[0] = 7;

    struct Case {
        const char* what;
        const uint8_t* object;
        const void* value;
        unsigned size;
        uint8_t** cursor;
        const uint8_t* end;
    };
    // Each case spoils one thing and keeps the rest valid, so that a failure points to its cause.
    // In "value cut off", 2 of the 4 value bytes are readable.
    const Case cases[] = {
        {"no object", nullptr, &value, 4, &buffer.cursor, buffer.end()},
        {"no value", object, nullptr, 4, &buffer.cursor, buffer.end()},
        {"no cursor variable", object, &value, 4, nullptr, buffer.end()},
        {"no end", object, &value, 4, &buffer.cursor, nullptr},
        {"cursor variable unreadable", object, &value, 4, forbiddenCursorAddress, buffer.end()},
        {"cursor at end", object, &value, 4, &buffer.cursor, start},
        {"null cursor", object, &value, 4, &nullCursor, buffer.end()},
        {"range not writable", object, &value, 4, &forbiddenCursor, pages.Forbidden() + 64},
        {"object cut off", cutEntry, &value, 4, &buffer.cursor, buffer.end()},
        {"object unreadable", pages.Forbidden(), &value, 4, &buffer.cursor, buffer.end()},
        {"value cut off", object, pages.Forbidden() - 2, 4, &buffer.cursor, buffer.end()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLastError(SENTINEL);
        EXPECT_EQ(0, AppendPmlSet(c.object, PML_VALUE_SIGNED, c.value, c.size, c.cursor, c.end));
        EXPECT_EQ(SENTINEL, GetLastError());
        EXPECT_EQ(start, buffer.cursor);
        EXPECT_TRUE(buffer.RestUntouched());
    }
    // These two cases pass cursors of their own, which the check on buffer.cursor in the loop does
    // not cover.
    EXPECT_EQ(nullptr, nullCursor);
    EXPECT_EQ(pages.Forbidden(), forbiddenCursor);
}

TEST(PmlCommand, BuildChecksItsBuffer)
{
    GuardedPages pages;
    ASSERT_NE(nullptr, pages.base);
    const int32_t values[2] = {0, 12};
    Buffer buffer;
    uint8_t* start = buffer.cursor;
    // Set once for the four calls below, so the check at the end holds only if none of them
    // changes the last error.
    SetLastError(SENTINEL);
    // The first of the two values is readable, but the second, the one set A would send, starts in
    // the forbidden page.
    EXPECT_EQ(0, BuildPmlCommand(PML_ALIGN_A, reinterpret_cast<const int32_t*>(pages.Forbidden() - 4), 2,
                                 &buffer.cursor, buffer.end()))
        << "values running into a forbidden page";
    EXPECT_EQ(0, BuildPmlCommand(PML_CLEAN, nullptr, 0, nullptr, buffer.end()));
    EXPECT_EQ(0, BuildPmlCommand(PML_CLEAN, values, 2, &buffer.cursor, start)) << "cursor at end";
    uint8_t* forbidden = pages.Forbidden();
    EXPECT_EQ(0, BuildPmlCommand(PML_CLEAN, nullptr, 0, &forbidden, pages.Forbidden() + 64));
    EXPECT_EQ(SENTINEL, GetLastError());
    EXPECT_EQ(start, buffer.cursor);
    EXPECT_TRUE(buffer.RestUntouched());
}

// Running out of memory sets the last error to 8, whereas refused arguments leave it alone. The
// scratch size allows for the full value, 3 + 7 + 2 + 4 = 16 bytes, although -12 is sent in one
// byte.
TEST(PmlCommand, ScratchMemoryRefusedGivesErrorEight)
{
    // The request of a 7-byte identifier and a 4-byte value: 16 bytes, aligned to 4.
    Buffer buffer;
    const int32_t values[2] = {0, -12};
    // Both start at 1, so the 0 expected below can only come from the calls.
    int set = 1, built = 1;
    DWORD setError = 0, builtError = 0;
    {
        // Results and errors are copied out within this scope and checked after it. The assertions
        // then run without the forced failure, and their own work cannot overwrite the last error
        // first.
        HeapFailure refuse(16 + MemHandleOverhead(3));
        ASSERT_TRUE(refuse.Applied());
        SetLastError(SENTINEL);
        set = AppendPmlSet(PML_OBJECTS[1], PML_VALUE_SIGNED, &values[1], 4, &buffer.cursor, buffer.end());
        setError = GetLastError();
        SetLastError(SENTINEL);
        built = BuildPmlCommand(PML_ALIGN_A, values, 2, &buffer.cursor, buffer.end());
        builtError = GetLastError();
    }
    EXPECT_EQ(0, set);
    EXPECT_EQ(8u, setError) << "ERROR_NOT_ENOUGH_MEMORY from AppendPmlSet";
    EXPECT_EQ(0, built);
    EXPECT_EQ(8u, builtError) << "and through BuildPmlCommand";
    EXPECT_TRUE(buffer.Written().empty());
    EXPECT_TRUE(buffer.RestUntouched());
}

}  // namespace
