/*
 * Exercises the handle functions on which a handle moves between free, empty and holding, with a
 * lock count kept in the same state word. HandleOwner creates a handle per test and clears it away
 * at scope exit, while LockBytes and BackPointer give access to the data and to the address stored
 * before it. Calls answer 0 for success or a specific code, and after a refusal the tests check
 * that state, class and heap block are as before. Heap hooks make the heap refuse, move or disown
 * a block, and each must be in place before the call it is meant to affect.
 */
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "HeapHooks.h"
#include "support/MemHandle.h"

namespace {

// Each heap block starts with room for the handle's address; the bytes added to
// a block per alignment class are that room plus the alignment's slack.
#if defined(_WIN64)
constexpr size_t kBackPointer = 8;
// Indexed by alignment class. Each entry is the back pointer plus the alignment less one: class 3
// is 8 + 3 = 11 and class 5 is 8 + 63 = 71. Classes 0 and 1 need no slack.
constexpr unsigned kAdded[] = {8, 8, 9, 11, 15, 71};
#else
constexpr size_t kBackPointer = 4;
constexpr unsigned kAdded[] = {4, 4, 5, 7, 11, 67};
#endif

// Owns a handle for the length of a scope and accepts null. It removes leftover locks before
// deleting, so a test may return early from a failed assertion with the handle still locked.
struct HandleOwner {
    explicit HandleOwner(CMemHandle* h = MemHandleCreate(nullptr)) : handle(h) {}
    ~HandleOwner()
    {
        if (handle) {
            // Unlock answers 0 as long as it took a lock off; the error it gives when none is left
            // ends the loop.
            while (MemHandleUnlock(handle) == 0) {
            }
            MemHandleDelete(handle);
        }
    }
    // The cast is unchecked, so the handle must be one that keeps its memory in a heap block.
    CHeapMemHandle* heap() const { return static_cast<CHeapMemHandle*>(handle); }
    CMemHandle* handle;
};

// Adds a lock that the caller has to undo. A failed lock is reported without ending the test, and
// the result is then null, as callers can check.
uint8_t* LockBytes(CMemHandle* handle)
{
    void* data = nullptr;
    EXPECT_EQ(0, MemHandleLock(handle, &data)) << "lock of an allocated handle";
    return static_cast<uint8_t*>(data);
}

CMemHandle* BackPointer(const void* data)
{
    // Copied byte by byte because data of the lower classes need not start on a pointer-sized
    // boundary, and so neither need the address before it.
    CMemHandle* handle = nullptr;
    std::memcpy(&handle, static_cast<const uint8_t*>(data) - kBackPointer, sizeof(handle));
    return handle;
}

TEST(MemHandle, CreateStartsFreeWithMagicAndOwner)
{
    int owner = 0;
    HandleOwner h(MemHandleCreate(&owner));
    ASSERT_NE(nullptr, h.handle);
    EXPECT_EQ(0, h.handle->state) << "a new handle is free and unlocked";
    EXPECT_EQ(MH_MAGIC, h.handle->magic);
    EXPECT_EQ(&owner, h.handle->owner);
    EXPECT_EQ(0, h.handle->alignClass);
    EXPECT_EQ(nullptr, h.heap()->base);
}

TEST(MemHandle, AllocLaysOutEachAlignmentClass)
{
    struct Case {
        int alignClass;
        uintptr_t alignment;
        unsigned added;
    };
    const Case cases[] = {{0, 1, kAdded[0]}, {1, 1, kAdded[1]}, {2, 2, kAdded[2]},
                          {3, 4, kAdded[3]}, {4, 8, kAdded[4]}, {5, 64, kAdded[5]}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.alignClass);
        EXPECT_EQ(c.added, MemHandleOverhead(c.alignClass));
        HandleOwner h;
        ASSERT_EQ(0, MemHandleAlloc(h.handle, 10, c.alignClass));
        EXPECT_EQ(MH_HOLDING, h.handle->state);
        EXPECT_EQ(c.alignClass, h.handle->alignClass);
        auto* base = static_cast<uint8_t*>(h.heap()->base);
        ASSERT_NE(nullptr, base);
        EXPECT_EQ(10u + c.added, _msize(base)) << "heap block = size + added bytes";
        uint8_t* data = LockBytes(h.handle);
        ASSERT_NE(nullptr, data);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(data) % c.alignment);
        if (c.alignClass == 0) {
            EXPECT_EQ(base + kBackPointer, data) << "class 0 puts the data right after the back pointer";
        }
        EXPECT_GE(data, base + kBackPointer);
        // With the lower bound above, this leaves one aligned address. For class 5 on x86 the data
        // starts at most 67 bytes in, so its 10 bytes end within the block's 77.
        EXPECT_LT(data, base + kBackPointer + c.alignment);
        EXPECT_EQ(h.handle, BackPointer(data)) << "the pointer-sized bytes before the data name the handle";
        unsigned size = 0;
        EXPECT_EQ(0, h.handle->DoGetSize(&size));
        EXPECT_EQ(10u, size);
    }
}

TEST(MemHandle, AllocRefusesAllocatedHandleAndBadClass)
{
    HandleOwner h;
    ASSERT_EQ(0, MemHandleAlloc(h.handle, 10, 3));
    void* base = h.heap()->base;
    EXPECT_EQ(MH_E_ALLOCATED, MemHandleAlloc(h.handle, 10, 4));
    EXPECT_EQ(3, h.handle->alignClass) << "a refused alloc puts the class back";
    EXPECT_EQ(base, h.heap()->base);

    // The values just outside the valid classes 0 to 5, one on each side.
    for (int badClass : {6, -1}) {
        HandleOwner fresh;
        // Allocating and freeing leaves a free handle whose class is 2 instead of the initial 0,
        // so the check below can tell a kept class from a reset one.
        ASSERT_EQ(0, MemHandleAlloc(fresh.handle, 0, 2));
        ASSERT_EQ(0, MemHandleFree(fresh.handle));
        EXPECT_EQ(MH_E_BAD_ALIGN, MemHandleAlloc(fresh.handle, 10, badClass)) << "class " << badClass;
        EXPECT_EQ(2, fresh.handle->alignClass) << "the class stays what it was";
        EXPECT_EQ(0, fresh.handle->state) << "still free";
    }
    EXPECT_EQ(MH_E_INVALID, MemHandleAlloc(nullptr, 10, 1));
}

TEST(MemHandle, EmptyHandleLocksToDummyAndFreesAfterUnlock)
{
    HandleOwner h;
    // Size 0 still counts as allocated: the handle can be locked and must be freed, although it
    // has no heap block.
    ASSERT_EQ(0, MemHandleAlloc(h.handle, 0, 3));
    EXPECT_EQ(MH_EMPTY, h.handle->state);
    EXPECT_EQ(nullptr, h.heap()->base) << "an empty handle takes no heap block";
    void* data = nullptr;
    EXPECT_EQ(0, MemHandleLock(h.handle, &data));
    EXPECT_EQ(static_cast<void*>(&h.handle->magic), data) << "the dummy address is the magic word";
    EXPECT_EQ(MH_E_LOCKED, MemHandleFree(h.handle));
    EXPECT_EQ(0, MemHandleUnlock(h.handle));
    EXPECT_EQ(0, MemHandleFree(h.handle));
    EXPECT_EQ(0, h.handle->state) << "free again";
    EXPECT_EQ(MH_E_NOT_ALLOCATED, MemHandleFree(h.handle));
    // Made non-null first, so that the clearing by the failed lock can be seen.
    data = &data;
    EXPECT_EQ(MH_E_NOT_ALLOCATED, MemHandleLock(h.handle, &data));
    EXPECT_EQ(nullptr, data) << "a failed lock of a live handle clears the address";
}

TEST(MemHandle, LocksStackAndMustAllBeUndone)
{
    HandleOwner h;
    ASSERT_EQ(0, MemHandleAlloc(h.handle, 8, 1));
    uint8_t* first = LockBytes(h.handle);
    uint8_t* second = LockBytes(h.handle);
    EXPECT_EQ(first, second);
    EXPECT_EQ(0, MemHandleUnlock(h.handle));
    // The first Unlock took off only one of two locks, so freeing and resizing must still be
    // refused.
    EXPECT_EQ(MH_E_LOCKED, MemHandleIsLocked(h.handle));
    EXPECT_EQ(MH_E_LOCKED, MemHandleFree(h.handle));
    EXPECT_EQ(MH_E_LOCKED, MemHandleReAlloc(h.handle, 16, 0));
    EXPECT_EQ(0, MemHandleUnlock(h.handle));
    EXPECT_EQ(0, MemHandleIsLocked(h.handle));
    EXPECT_EQ(MH_E_NOT_LOCKED, MemHandleUnlock(h.handle));
    EXPECT_EQ(0, MemHandleFree(h.handle));
}

TEST(MemHandle, LockCountStopsAtFourteenBits)
{
    HandleOwner h;
    ASSERT_EQ(0, MemHandleAlloc(h.handle, 4, 1));
    void* data = nullptr;
    // The count fills the low 14 bits of the state, so it ends at 2^14 - 1 = 16383. One more would
    // carry into the bits above, which tell whether the handle is free, empty or holding.
    for (int i = 0; i < 16383; ++i)
        ASSERT_EQ(0, MemHandleLock(h.handle, &data)) << "lock " << i + 1;
    EXPECT_EQ(MH_HOLDING | 16383, h.handle->state);
    EXPECT_EQ(MH_E_LOCK_FAILED, MemHandleLock(h.handle, &data)) << "lock 16384 would overflow the count";
    EXPECT_EQ(nullptr, data);
    EXPECT_EQ(MH_HOLDING | 16383, h.handle->state) << "the refused lock leaves the state as it was";
    EXPECT_EQ(0, MemHandleCheck(h.handle));
    for (int i = 0; i < 16383; ++i)
        ASSERT_EQ(0, MemHandleUnlock(h.handle)) << "unlock " << i + 1;
    EXPECT_EQ(0, MemHandleFree(h.handle));
}

TEST(MemHandle, DeleteReleasesLockedHandleAndMemory)
{
    FreeLog log;
    ASSERT_TRUE(log.Applied());
    CMemHandle* handle = nullptr;
    ASSERT_EQ(0, MemHandleNew(32, 4, &handle, nullptr));
    // Read before the delete, because the handle can't be looked into afterwards; from then on
    // both addresses serve only as keys for the log.
    void* base = static_cast<CHeapMemHandle*>(handle)->base;
    LockBytes(handle);
    // The code reports the state the handle was in, not a failure to delete: memory and object are
    // gone all the same, and the caller must not use or delete the handle again.
    EXPECT_EQ(MH_E_LOCKED, MemHandleDelete(handle)) << "a locked handle answers locked";
    EXPECT_TRUE(log.Freed(base)) << "its heap block was released";
    EXPECT_TRUE(log.Freed(handle)) << "and the handle object too";

    CMemHandle* freeHandle = MemHandleCreate(nullptr);
    ASSERT_NE(nullptr, freeHandle);
    EXPECT_EQ(MH_E_NOT_ALLOCATED, MemHandleDelete(freeHandle));
    EXPECT_TRUE(log.Freed(freeHandle)) << "a free handle is deleted too";
    EXPECT_EQ(MH_E_INVALID, MemHandleDelete(nullptr));
}

TEST(MemHandle, DestroyedOrInconsistentHandleIsRefused)
{
    FreeLog log;
    ASSERT_TRUE(log.Applied());
    void* storage = ::operator new(sizeof(CHeapMemHandle));
    CMemHandle* dead = MemHandleCreate(nullptr);
    ASSERT_NE(nullptr, dead);
    ASSERT_EQ(0, MemHandleAlloc(dead, 16, 3));
    void* block = static_cast<CHeapMemHandle*>(dead)->base;
    dead->DeletingDestructor(0);
    EXPECT_EQ(0, dead->magic) << "destruction clears the magic word";
    EXPECT_TRUE(log.Freed(block)) << "and releases the block";
    EXPECT_FALSE(log.Freed(dead)) << "flag 0 keeps the handle's own storage";

    // Built in separately allocated storage, so its end takes two steps: DeletingDestructor with
    // flag 0 ends the object, and a plain delete then returns the storage.
    CHeapMemHandle* bothBits = new (storage) CHeapMemHandle(nullptr);
    // Holding and empty exclude each other, so a state with both bits set can't come from normal
    // use.
    bothBits->state = MH_HOLDING | MH_EMPTY;
    HandleOwner freeButLocked;
    // A lock count of 1 without the holding or empty bit: a free handle can't be locked.
    freeButLocked.handle->state = 1;

    // Three separate reasons for refusal: a cleared magic word, contradictory state bits, and a
    // lock on a free handle. Every call has to detect them before it acts.
    for (CMemHandle* handle : {dead, static_cast<CMemHandle*>(bothBits), freeButLocked.handle}) {
        void* data = &storage;
        EXPECT_EQ(MH_E_INVALID, MemHandleLock(handle, &data));
        EXPECT_EQ(static_cast<void*>(&storage), data) << "an invalid handle leaves the address untouched";
        EXPECT_EQ(MH_E_INVALID, MemHandleUnlock(handle));
        EXPECT_EQ(MH_E_INVALID, MemHandleIsLocked(handle));
        EXPECT_EQ(MH_E_INVALID, MemHandleCheck(handle));
        EXPECT_EQ(MH_E_INVALID, MemHandleAlloc(handle, 4, 1));
        EXPECT_EQ(MH_E_INVALID, MemHandleReAlloc(handle, 4, 1));
        EXPECT_EQ(MH_E_INVALID, MemHandleFree(handle));
    }
    // Makes the handle a consistent free one again before HandleOwner's destructor unlocks and
    // deletes it.
    freeButLocked.handle->state = 0;
    ::operator delete(dead);
    bothBits->DeletingDestructor(0);
    ::operator delete(storage);
}

TEST(MemHandle, ReAllocKeepsOrRefusesTheClass)
{
    HandleOwner h;
    ASSERT_EQ(0, MemHandleAlloc(h.handle, 12, 4));
    std::memset(LockBytes(h.handle), 0x5A, 12);
    MemHandleUnlock(h.handle);

    void* base = h.heap()->base;
    EXPECT_EQ(MH_E_ALIGN_CHANGE, MemHandleReAlloc(h.handle, 40, 3));
    EXPECT_EQ(4, h.handle->alignClass);
    EXPECT_EQ(base, h.heap()->base) << "a refused resize leaves the block";
    EXPECT_EQ(12u + kAdded[4], _msize(h.heap()->base));
    // Class 9 differs from the handle's class 4 too, yet the answer is the bad-class code, so the
    // range check comes before the check for a change.
    EXPECT_EQ(MH_E_BAD_ALIGN, MemHandleReAlloc(h.handle, 40, 9));
    EXPECT_EQ(4, h.handle->alignClass);

    // Only 12 bytes existed before, so only those are compared afterwards; the other 28 have no
    // promised value.
    ASSERT_EQ(0, MemHandleReAlloc(h.handle, 40, 0)) << "class 0 keeps the handle's class";
    EXPECT_EQ(4, h.handle->alignClass);
    EXPECT_EQ(40u + kAdded[4], _msize(h.heap()->base));
    uint8_t* data = LockBytes(h.handle);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(data) % 8);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(0x5A, data[i]) << "byte " << i;
    MemHandleUnlock(h.handle);
}

TEST(MemHandle, ReAllocMovesBetweenFreeEmptyAndHolding)
{
    FreeLog log;
    ASSERT_TRUE(log.Applied());
    HandleOwner h;
    // The handle goes from free to empty, stays empty, then holds 6 bytes, is empty again and ends
    // holding 20. Class 2 is set in this first step, and the later calls pass 0 to keep it.
    ASSERT_EQ(0, MemHandleReAlloc(h.handle, 0, 2)) << "a free handle resized to 0 becomes empty";
    EXPECT_EQ(MH_EMPTY, h.handle->state);
    EXPECT_EQ(2, h.handle->alignClass);
    ASSERT_EQ(0, MemHandleReAlloc(h.handle, 0, 0)) << "an empty handle resized to 0 stays empty";
    EXPECT_EQ(MH_EMPTY, h.handle->state);
    ASSERT_EQ(0, MemHandleReAlloc(h.handle, 6, 0));
    EXPECT_EQ(MH_HOLDING, h.handle->state) << "an empty handle resized up holds memory";
    // Noted now, because the resize to 0 clears the handle's own copy and the log needs the old
    // address.
    void* base = h.heap()->base;
    ASSERT_EQ(0, MemHandleReAlloc(h.handle, 0, 0));
    EXPECT_EQ(MH_EMPTY, h.handle->state) << "a holding handle resized to 0 is empty";
    EXPECT_EQ(nullptr, h.heap()->base);
    EXPECT_TRUE(log.Freed(base)) << "and its heap block is gone";
    ASSERT_EQ(0, MemHandleReAlloc(h.handle, 20, 0));
    EXPECT_EQ(MH_HOLDING, h.handle->state);
    unsigned size = 0;
    h.handle->DoGetSize(&size);
    EXPECT_EQ(20u, size);

    HandleOwner fresh;
    ASSERT_EQ(0, MemHandleReAlloc(fresh.handle, 9, 5)) << "a free handle resized up is allocated";
    EXPECT_EQ(MH_HOLDING, fresh.handle->state);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(LockBytes(fresh.handle)) % 64);
}

TEST(MemHandle, SixtyFourByteClassSurvivesEveryResize)
{
    // A moved block may start at another remainder modulo 64. With a base at remainder 0 the data
    // lies 64 bytes in; at remainder 16 it must lie 48 bytes in. The heap copies bytes at their
    // old offset, so the data then has to be shifted and its back pointer written anew.
    MovingRealloc moving;
    ASSERT_TRUE(moving.Applied());
    HandleOwner h;
    ASSERT_EQ(0, MemHandleAlloc(h.handle, 3, 5));
    unsigned kept = 3;
    uint8_t* data = LockBytes(h.handle);
    // The pattern repeats only after 256 bytes, so data left at a wrong offset of less than that
    // differs at every byte.
    for (unsigned i = 0; i < kept; ++i)
        data[i] = static_cast<uint8_t>(i * 7 + 1);
    MemHandleUnlock(h.handle);

    const unsigned sizes[] = {200, 40, 5000, 8, 64, 100000, 1, 300, 16, 77, 3000, 2};
    for (unsigned size : sizes) {
        SCOPED_TRACE(testing::Message() << "resize to " << size);
        ASSERT_EQ(0, MemHandleReAlloc(h.handle, size, 0));
        data = LockBytes(h.handle);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(data) % 64);
        EXPECT_EQ(h.handle, BackPointer(data)) << "the back pointer moved with the data";
        // Only the smaller of the old and new sizes must survive. Going from 200 to 40 checks 40
        // bytes; going on to 5000 checks those 40 again and writes the pattern into the rest.
        if (size < kept)
            kept = size;
        for (unsigned i = 0; i < kept; ++i)
            ASSERT_EQ(static_cast<uint8_t>(i * 7 + 1), data[i]) << "byte " << i;
        for (unsigned i = kept; i < size; ++i)
            data[i] = static_cast<uint8_t>(i * 7 + 1);
        kept = size;
        MemHandleUnlock(h.handle);
    }
    // Guards the test itself: if no move changed the remainder, the data never had to be shifted
    // and the checks above would prove little.
    EXPECT_GT(moving.RemainderChanges(), 0) << "some resize must have moved the block to another remainder";
}

TEST(MemHandle, CheckTrustsOnlyTheHeap)
{
    HandleOwner h;
    EXPECT_EQ(0, MemHandleCheck(h.handle)) << "free";
    ASSERT_EQ(0, MemHandleAlloc(h.handle, 0, 1));
    EXPECT_EQ(0, MemHandleCheck(h.handle)) << "empty";
    ASSERT_EQ(0, MemHandleReAlloc(h.handle, 24, 0));
    EXPECT_EQ(0, MemHandleCheck(h.handle)) << "holding, intact";
    {
        // Only the heap's answer about the block changes here. Magic word and state stay
        // consistent, so the result is the corrupt code and not the invalid one.
        FixedMsize unknown(0);
        ASSERT_TRUE(unknown.Applied());
        EXPECT_EQ(MH_E_CORRUPT, MemHandleCheck(h.handle)) << "the heap no longer vouches for the block";
    }
    EXPECT_EQ(MH_E_INVALID, MemHandleCheck(nullptr));
}

TEST(MemHandle, HeapRefusalLeavesHandleAsItWas)
{
    HandleOwner h;
    int allocCode = 0;
    {
        // The request plus the class 4 overhead: 27 bytes on x86, 31 on x64.
        HeapFailure refuse(16 + kAdded[4]);
        ASSERT_TRUE(refuse.Applied());
        allocCode = MemHandleAlloc(h.handle, 16, 4);
    }
    EXPECT_EQ(MH_E_NO_MEMORY, allocCode);
    EXPECT_EQ(0, h.handle->state) << "still free";
    EXPECT_EQ(0, h.handle->alignClass) << "class put back";
    EXPECT_EQ(nullptr, h.heap()->base);

    ASSERT_EQ(0, MemHandleAlloc(h.handle, 16, 4));
    std::memset(LockBytes(h.handle), 0x11, 16);
    MemHandleUnlock(h.handle);
    void* base = h.heap()->base;
    int reallocCode = 0;
    {
        // Refuses only the larger block of 4011 bytes on x86 or 4015 on x64; the old one must stay
        // usable, as the checks after this scope show.
        HeapFailure refuse(4000 + kAdded[4]);
        reallocCode = MemHandleReAlloc(h.handle, 4000, 0);
    }
    EXPECT_EQ(MH_E_NO_MEMORY, reallocCode);
    EXPECT_EQ(base, h.heap()->base) << "the old block stays";
    EXPECT_EQ(MH_HOLDING, h.handle->state);
    uint8_t* data = LockBytes(h.handle);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(0x11, data[i]) << "byte " << i;
    MemHandleUnlock(h.handle);

    // Starts as a valid address, so that the null stored on failure is visible. The handle itself
    // still belongs to the owner object.
    CMemHandle* made = h.handle;
    int newCode = 0;
    {
        HeapFailure refuse(sizeof(CHeapMemHandle));
        newCode = MemHandleNew(8, 1, &made, nullptr);
    }
    EXPECT_EQ(MH_E_NO_MEMORY, newCode);
    EXPECT_EQ(nullptr, made) << "no handle object was made";

    {
        // This time the handle object is created and the block for its data is refused. The two
        // failures share a code but differ in ownership: null needs no cleanup, while a returned
        // handle is free and must be deleted by the caller.
        HeapFailure refuseMemory(8 + kAdded[1]);
        newCode = MemHandleNew(8, 1, &made, nullptr);
    }
    EXPECT_EQ(MH_E_NO_MEMORY, newCode);
    ASSERT_NE(nullptr, made) << "the handle was made, its memory was not";
    EXPECT_EQ(0, made->state);
    EXPECT_EQ(MH_E_NOT_ALLOCATED, MemHandleDelete(made)) << "the caller deletes the memoryless handle";
}

TEST(MemHandle, AllocWhoseBlockSizeWouldWrapIsRefused)
{
    HandleOwner h;
    // In 32 bits, 0xFFFFFFF0 + 67 wraps to 51, a request the heap could meet with a block far too
    // small. The sum has to be refused before the heap is asked.
    EXPECT_EQ(MH_E_NO_MEMORY, MemHandleAlloc(h.handle, 0xFFFFFFF0u, 5)) << "size + " << kAdded[5] << " does not fit";
    EXPECT_EQ(0, h.handle->state);
    ASSERT_EQ(0, MemHandleAlloc(h.handle, 8, 5));
    // The same limit applies to a resize, and the old block of 8 bytes plus overhead must remain
    // in place.
    EXPECT_EQ(MH_E_NO_MEMORY, MemHandleReAlloc(h.handle, 0xFFFFFFFFu, 0));
    EXPECT_EQ(8u + kAdded[5], _msize(h.heap()->base));
}

}  // namespace
