/*
 * Exercises a block object that owns one heap handle and hands out its memory through counted
 * locks. Tests lock a block with Bytes, look at the data, and reach the handle beneath through the
 * pointer stored just before it, which shows the owner, the alignment class and the heap block.
 * Freeing and resizing are refused while a lock is held, so a test has to unlock before either can
 * succeed. Failure cases put a heap hook in place for the length of a scope and then check that
 * the block kept its earlier size and contents.
 */
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "HeapHooks.h"
#include "VirtualSlot.h"
#include "support/MemBlock.h"

namespace {

// The host's layout of this architecture: table slots and the back pointer
// before a handle's data are 4 bytes on x86, 8 on x64; the bytes added to a
// heap block of alignment classes 1 and 3.
#if defined(_WIN64)
constexpr uintptr_t kSlot = 8;
constexpr size_t kBackPointer = 8;
constexpr unsigned kAddedClass1 = 8;
constexpr unsigned kAddedClass3 = 11;
#else
constexpr uintptr_t kSlot = 4;
constexpr size_t kBackPointer = 4;
constexpr unsigned kAddedClass1 = 4;
// Class 3 needs the back pointer plus up to 3 bytes to reach a multiple of 4: 4 + 3 = 7 here, 8 +
// 3 = 11 on x64.
constexpr unsigned kAddedClass3 = 7;
#endif

template <class Member>
uintptr_t SlotOffset(Member member)
{
    return static_cast<uintptr_t>(VirtualSlotOffset(member));
}

// The handle beneath a locked block, read back through the data's back pointer.
CHeapMemHandle* HandleOf(const void* data)
{
    // The stored pointer ends where the data begins, which need not be a pointer-sized boundary,
    // so it is copied out instead of read in place.
    CHeapMemHandle* handle = nullptr;
    std::memcpy(&handle, static_cast<const uint8_t*>(data) - kBackPointer, sizeof(handle));
    return handle;
}

// Leaves the block locked: the caller owes an Unlock before Free or ReAlloc can work.
uint8_t* Bytes(CMemBlock& block)
{
    return static_cast<uint8_t*>(block.Lock());
}

TEST(MemBlock, TableSlotsFollowTheHostLayout)
{
    // An offset is the slot's index times the pointer size, so GetSize at index 3 lies at 12 on
    // x86 and 24 on x64. Inserting or moving a virtual function shifts the slots after it and
    // fails here.
    EXPECT_EQ(0 * kSlot, SlotOffset(&CMemBlock::Alloc));
    EXPECT_EQ(1 * kSlot, SlotOffset(&CMemBlock::Free));
    EXPECT_EQ(2 * kSlot, SlotOffset(&CMemBlock::GetTracker));
    EXPECT_EQ(3 * kSlot, SlotOffset(&CMemBlock::GetSize));
    EXPECT_EQ(4 * kSlot, SlotOffset(&CMemBlock::Lock));
    EXPECT_EQ(5 * kSlot, SlotOffset(&CMemBlock::LockParts));
    EXPECT_EQ(6 * kSlot, SlotOffset(&CMemBlock::ReAlloc));
    EXPECT_EQ(7 * kSlot, SlotOffset(&CMemBlock::Fill));
    EXPECT_EQ(8 * kSlot, SlotOffset(&CMemBlock::Unlock));
    EXPECT_EQ(9 * kSlot, SlotOffset(&CMemBlock::IsValid));
}

TEST(MemBlock, SizedConstructorAllocatesZeroedAlignedMemory)
{
    CMemBlock block(10, MB_ZEROINIT | MB_ALIGN4);
    EXPECT_EQ(10u, block.GetSize());
    EXPECT_EQ(nullptr, block.GetTracker());
    EXPECT_TRUE(block.IsValid());
    uint8_t* data = Bytes(block);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(data) % 4);
    EXPECT_EQ(static_cast<void*>(&block), HandleOf(data)->owner) << "the block owns its handle";
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(0, data[i]) << "byte " << i;
    EXPECT_TRUE(block.Unlock());
}

TEST(MemBlock, FlagsChooseTheAlignmentClass)
{
    struct Case {
        unsigned flags;
        int alignClass;
    };
    // Bits 0x02, 0x04, 0x08 and 0x40 each pick a class when they stand alone. Two or more
    // together, as in 0x06 or 0x48, fall back to class 1, as do flags with none of them. Bit 0
    // plays no part: 0x04 and 0x05 both give class 3.
    const Case cases[] = {{0x00, 1}, {0x01, 1}, {0x02, 2}, {0x04, 3}, {0x05, 3}, {0x08, 4}, {0x40, 5},
                          {0x41, 5}, {0x06, 1}, {0x48, 1}, {0x4E, 1}, {0x10, 1}, {0x80, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        CMemBlock block;
        ASSERT_EQ(0, block.Alloc(24, c.flags));
        uint8_t* data = Bytes(block);
        ASSERT_NE(nullptr, data);
        CHeapMemHandle* handle = HandleOf(data);
        EXPECT_EQ(c.alignClass, handle->alignClass);
        // The heap knows the block by its base, not by the data address further in, so the size
        // must be asked of the handle's base.
        EXPECT_EQ(24u + MemHandleOverhead(c.alignClass), _msize(handle->base));
        if (c.alignClass == 5) {
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(data) % 64);
        }
        block.Unlock();
    }
}

TEST(MemBlock, ZeroSizesAreRefused)
{
    CMemBlock block;
    EXPECT_EQ(MB_E_ALLOC, block.Alloc(0, MB_ZEROINIT));
    EXPECT_EQ(0u, block.GetSize());
    EXPECT_EQ(MB_E_ALLOC, block.ReAlloc(0, MB_ZEROINIT)) << "on an empty block";
    ASSERT_EQ(0, block.Alloc(8, 0));
    EXPECT_EQ(MB_E_ALLOC, block.ReAlloc(0, 0)) << "on a holding block";
    EXPECT_EQ(8u, block.GetSize());
}

TEST(MemBlock, RefusedAllocStillDecidesLaterZeroFill)
{
    // With this hook in place, grown bytes that nobody clears read 0xCD, so a missing zero fill
    // can't pass because fresh memory happened to be zero.
    MovingRealloc dirty;
    ASSERT_TRUE(dirty.Applied());
    struct Case {
        unsigned firstFlags, refusedFlags;
        bool zeroed;
    };
    // In the second case the block is allocated with zero fill, an Alloc without it is refused,
    // and ReAlloc asks for it again. Bytes 10 to 19 still stay 0xCD, because the flags of the
    // latest Alloc decide, even a refused one.
    const Case cases[] = {{0, MB_ZEROINIT, true}, {MB_ZEROINIT, 0, false}, {MB_ZEROINIT, MB_ZEROINIT, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.firstFlags << " then " << c.refusedFlags);
        CMemBlock block;
        ASSERT_EQ(0, block.Alloc(10, c.firstFlags));
        std::memset(Bytes(block), 0x77, 10);
        block.Unlock();
        EXPECT_EQ(MB_E_ALLOC, block.Alloc(30, c.refusedFlags)) << "the block already holds memory";
        EXPECT_EQ(10u, block.GetSize());
        ASSERT_EQ(0, block.ReAlloc(20, c.firstFlags)) << "the flags of ReAlloc itself do not count";
        uint8_t* data = Bytes(block);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(0x77, data[i]) << "kept byte " << i;
        for (int i = 10; i < 20; ++i)
            EXPECT_EQ(c.zeroed ? 0x00 : 0xCD, data[i]) << "grown byte " << i;
        block.Unlock();
    }
}

TEST(MemBlock, ShrinkKeepsLeadingBytes)
{
    CMemBlock block(32, MB_ALIGN8);
    uint8_t* data = Bytes(block);
    for (int i = 0; i < 32; ++i)
        data[i] = static_cast<uint8_t>(i + 1);
    block.Unlock();
    ASSERT_EQ(0, block.ReAlloc(5, 0));
    EXPECT_EQ(5u, block.GetSize());
    data = Bytes(block);
    // ReAlloc was given flags 0, yet the 8-byte alignment chosen at construction still holds after
    // the resize.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(data) % 8);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(i + 1, data[i]) << "byte " << i;
    block.Unlock();
}

TEST(MemBlock, ReAllocOfEmptyBlockIsAlloc)
{
    CMemBlock viaAlloc;
    CMemBlock viaReAlloc;
    ASSERT_EQ(0, viaAlloc.Alloc(12, 5));
    ASSERT_EQ(0, viaReAlloc.ReAlloc(12, 5));
    EXPECT_EQ(viaAlloc.GetSize(), viaReAlloc.GetSize());
    uint8_t* a = Bytes(viaAlloc);
    uint8_t* r = Bytes(viaReAlloc);
    EXPECT_EQ(HandleOf(a)->alignClass, HandleOf(r)->alignClass);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(r) % 4);
    EXPECT_EQ(0, std::memcmp(a, r, 12)) << "both zero-filled";
    viaAlloc.Unlock();
    viaReAlloc.Unlock();
    EXPECT_EQ(MB_E_ALLOC, viaReAlloc.Alloc(4, 0)) << "the refused Alloc proves ReAlloc allocated";
}

TEST(MemBlock, FreeAndReAllocWaitForTheLastUnlock)
{
    CMemBlock block;
    EXPECT_EQ(MB_E_EMPTY, block.Free());
    EXPECT_TRUE(block.Unlock()) << "unlock of an empty block";
    ASSERT_EQ(0, block.Alloc(16, MB_ZEROINIT));
    EXPECT_TRUE(block.Unlock()) << "unlock without a lock";
    // Two locks need two unlocks: the first returns false and the second true. In between, Free
    // and ReAlloc are refused and leave the block as it is.
    void* first = block.Lock();
    void* second = block.Lock();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, second);
    EXPECT_FALSE(block.Unlock()) << "one lock remains";
    EXPECT_EQ(MB_E_LOCKED, block.Free());
    EXPECT_EQ(MB_E_LOCKED, block.ReAlloc(64, 0));
    EXPECT_EQ(16u, block.GetSize());
    EXPECT_TRUE(block.IsValid()) << "the memory is kept";
    EXPECT_TRUE(block.Unlock()) << "the last lock is gone";
    EXPECT_EQ(0, block.Free());
    EXPECT_EQ(0u, block.GetSize());
    EXPECT_EQ(MB_E_EMPTY, block.Free());
}

TEST(MemBlock, EmptyBlockHasNothingToLockFillOrValidate)
{
    CMemBlock block;
    EXPECT_EQ(nullptr, block.Lock());
    EXPECT_FALSE(block.IsValid());
    block.Fill(0xAB);
    EXPECT_EQ(0u, block.GetSize());
}

TEST(MemBlock, FillSetsEveryByteToTheLowByte)
{
    CMemBlock block(9, 0);
    block.Fill(0x1A5);
    uint8_t* data = Bytes(block);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(0xA5, data[i]) << "byte " << i;
    // Bytes took the one lock there should be, so a single Unlock reaches zero. A lock kept by
    // Fill would make it return false.
    EXPECT_TRUE(block.Unlock()) << "Fill left no lock behind";
}

TEST(MemBlock, IsValidAsksTheHeap)
{
    CMemBlock block(40, 5);
    EXPECT_TRUE(block.IsValid());
    // Declared after the block, so the hook is gone again before the block's destructor runs.
    FixedMsize unknown(0);
    ASSERT_TRUE(unknown.Applied());
    EXPECT_FALSE(block.IsValid()) << "the heap no longer knows the block";
}

TEST(MemBlock, LockPartsHandsOutConsecutiveParts)
{
    CMemBlock block(16, 5);
    CMemBlock* table = &block;
    // The pointers start at a non-null address that is no part of the block, so a stored null, a
    // stored part address and an untouched variable can be told apart.
    void* base = &base;
    void* p1 = &base;
    void* p2 = &base;
    // Each pair gives a part's size and the place for its address, which is the base plus the
    // sizes before it: part 1 at 0, part 2 at 4. A size of 0 after the first pair ends the list.
    table->LockParts(&base, 4, &p1, 6, &p2, 0, nullptr);
    ASSERT_NE(nullptr, base);
    EXPECT_EQ(base, p1);
    EXPECT_EQ(static_cast<uint8_t*>(base) + 4, p2);
    EXPECT_TRUE(block.Unlock()) << "LockParts took exactly one lock";

    void* p3 = &base;
    void* untouched = &p3;
    // The first pair is stored even with size 0 and doesn't end the list. Sizes 0 and 3 put the
    // parts at offsets 0, 0 and 3, and the last pair stops the walk before its pointer is used.
    table->LockParts(&base, 0, &p1, 3, &p2, 0x10005, &p3, 0, &untouched);
    EXPECT_EQ(base, p1) << "part 1 gets the data even with size 0";
    EXPECT_EQ(base, p2);
    EXPECT_EQ(static_cast<uint8_t*>(base) + 3, p3);
    EXPECT_EQ(static_cast<void*>(&p3), untouched) << "nothing is stored for the terminating pair";
    block.Unlock();

    CMemBlock empty;
    // Reset so that a store into part 2 would show. For an empty block only the base and part 1
    // are written, both with null.
    p2 = &base;
    empty.LockParts(&base, 4, &p1, 6, &p2, 0, nullptr);
    EXPECT_EQ(nullptr, base);
    EXPECT_EQ(nullptr, p1);
    EXPECT_EQ(static_cast<void*>(&base), p2) << "an empty block hands out no parts";
}

TEST(MemBlock, LockPartsSizesAreSixteenBits)
{
    CMemBlock block(8, 0);
    void* base = nullptr;
    void* p1 = nullptr;
    void* p2 = nullptr;
    void* p3 = &base;
    // Only the low 16 bits of a size count. Taken in full, the first size would put part 2 at
    // 0x10002, far past the end of this 8-byte block.
    block.LockParts(&base, 0x10002, &p1, 0x10001, &p2, 0x10000, &p3, 0, nullptr);
    EXPECT_EQ(base, p1);
    EXPECT_EQ(static_cast<uint8_t*>(base) + 2, p2) << "size 0x10002 counts as 2";
    EXPECT_EQ(static_cast<void*>(&base), p3) << "size 0x10000 counts as 0 and ends the list";
    block.Unlock();
}

TEST(MemBlock, DestroyingLockedBlockReleasesItsMemory)
{
    // Lives outside the inner scope so that it is still recording when the block's destructor
    // frees its memory at the closing brace.
    FreeLog log;
    ASSERT_TRUE(log.Applied());
    void* base = nullptr;
    void* handle = nullptr;
    {
        CMemBlock block(100, 1);
        void* data = block.Lock();
        // A second lock with no Unlock for either: destruction has to release the memory whatever
        // the count is.
        block.Lock();
        ASSERT_NE(nullptr, data);
        handle = HandleOf(data);
        base = HandleOf(data)->base;
    }
    EXPECT_TRUE(log.Freed(base)) << "the heap block";
    EXPECT_TRUE(log.Freed(handle)) << "the handle object";
}

TEST(MemBlock, OutOfMemoryLeavesTheBlockAsItWas)
{
    CMemBlock block;
    int code = 0;
    {
        // The hook has to name the size the heap is really asked for, which is the request plus
        // the class overhead: 57 bytes on x86, 61 on x64.
        HeapFailure refuse(50 + kAddedClass3);
        ASSERT_TRUE(refuse.Applied());
        code = block.Alloc(50, 5);
    }
    EXPECT_EQ(MB_E_ALLOC, code);
    EXPECT_EQ(0u, block.GetSize());
    EXPECT_EQ(nullptr, block.Lock());

    ASSERT_EQ(0, block.Alloc(6, 0));
    std::memcpy(Bytes(block), "abcdef", 6);
    block.Unlock();
    {
        HeapFailure refuse(5000 + kAddedClass1);
        code = block.ReAlloc(5000, 0);
    }
    EXPECT_EQ(MB_E_ALLOC, code);
    EXPECT_EQ(6u, block.GetSize());
    EXPECT_EQ(0, std::memcmp("abcdef", Bytes(block), 6)) << "old contents stay";
    block.Unlock();
}

TEST(MemBlock, BlockWithoutHandleRefusesEverything)
{
    CMemBlock* block = nullptr;
    // Raw storage lets the constructor run while the hook refuses the handle object, and lets the
    // block live on after the hook is gone.
    alignas(CMemBlock) unsigned char storage[sizeof(CMemBlock)];
    {
        HeapFailure refuse(sizeof(CHeapMemHandle));
        ASSERT_TRUE(refuse.Applied());
        block = new (storage) CMemBlock(20, 5);
    }
    EXPECT_EQ(0u, block->GetSize());
    EXPECT_EQ(MB_E_ALLOC, block->Alloc(20, 5));
    EXPECT_EQ(MB_E_ALLOC, block->ReAlloc(20, 5));
    EXPECT_EQ(nullptr, block->Lock());
    EXPECT_FALSE(block->IsValid());
    EXPECT_EQ(MB_E_EMPTY, block->Free());
    // The block was built by placement new in a local array, so its destructor must be called by
    // hand and nothing may be deleted.
    block->CMemBlock::~CMemBlock();
}

}  // namespace
