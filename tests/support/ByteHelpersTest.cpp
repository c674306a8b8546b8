/*
 * Pins down which bytes the memory helpers touch and what the writability probe answers. The byte
 * tests compare whole buffers, so a write outside the range shows up just like a missing one. The
 * probe test works on real pages instead, because its answer depends on page protection.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "support/ByteHelpers.h"

namespace {

TEST(ByteHelpers, ZeroAndFillSetExactlyTheRange)
{
    uint8_t bytes[8];
    std::memset(bytes, 0x55, sizeof(bytes));
    ZeroBytes(bytes + 1, 3);
    const uint8_t zeroed[8] = {0x55, 0, 0, 0, 0x55, 0x55, 0x55, 0x55};
    EXPECT_EQ(0, std::memcmp(zeroed, bytes, 8));
    FillBytes(bytes + 2, 4, 0x3C7);
    const uint8_t filled[8] = {0x55, 0, 0xC7, 0xC7, 0xC7, 0xC7, 0x55, 0x55};
    EXPECT_EQ(0, std::memcmp(filled, bytes, 8)) << "only the low 8 bits of the value count";
}

TEST(ByteHelpers, CopyIsSourceFirst)
{
    const uint8_t source[4] = {1, 2, 3, 4};
    uint8_t destination[4] = {9, 9, 9, 9};
    CopyBytes(source, destination, 3);
    const uint8_t expected[4] = {1, 2, 3, 9};
    EXPECT_EQ(0, std::memcmp(expected, destination, 4));
}

TEST(ByteHelpers, NullAddressesDoNothing)
{
    uint8_t bytes[2] = {7, 7};
    ZeroBytes(nullptr, 16);
    FillBytes(nullptr, 16, 1);
    CopyBytes(nullptr, bytes, 2);
    CopyBytes(bytes, nullptr, 2);
    EXPECT_EQ(7, bytes[0]);
    EXPECT_EQ(7, bytes[1]);
}

TEST(ByteHelpers, MoveHandlesOverlapBothWays)
{
    uint8_t bytes[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    // The ranges overlap upwards: a plain forward copy would overwrite bytes 2 to 4 before reading
    // them and give 0 1 0 1 0 1 0 7.
    EXPECT_EQ(bytes + 2, MoveBytes(bytes, bytes + 2, 5)) << "returns the destination";
    const uint8_t up[8] = {0, 1, 0, 1, 2, 3, 4, 7};
    EXPECT_EQ(0, std::memcmp(up, bytes, 8));
    // Now the overlap is at index 3 alone, where a copy running from the back would store the 4
    // before the 1 there had been read.
    EXPECT_EQ(bytes, MoveBytes(bytes + 3, bytes, 4));
    const uint8_t down[8] = {1, 2, 3, 4, 2, 3, 4, 7};
    EXPECT_EQ(0, std::memcmp(down, bytes, 8));
}

TEST(ByteHelpers, IsWritableProbesTheWholeRange)
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const unsigned page = info.dwPageSize;
    // Both pages come from one reservation and so adjoin, which lets a range start in the writable
    // page and end in the read-only one.
    auto* pages = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(nullptr, pages);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(pages + page, page, PAGE_READONLY, &old));

    struct Case {
        const void* address;
        unsigned count;
        BOOL writable;
        const char* what;
    };
    const Case cases[] = {
        {pages, page, TRUE, "one writable page"},
        {pages, 0, TRUE, "an empty range"},
        {pages + page - 4, 8, FALSE, "a range running into a read-only page"},
        {pages + page, 1, FALSE, "a read-only page"},
        {nullptr, 0, FALSE, "null, even for no bytes"},
        {nullptr, 4, FALSE, "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.writable, IsWritable(c.address, c.count)) << c.what;
    VirtualFree(pages, 0, MEM_RELEASE);
}

}  // namespace
