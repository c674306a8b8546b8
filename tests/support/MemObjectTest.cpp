/*
 * Checks how MemObjectAlloc lays out an object, and that MemObjectFree or a failed allocation
 * gives everything back. Each object lies inside the data of a locked heap handle, and the
 * handle's address is stored just before the object. StoredHandle reads that address back, so the
 * tests can inspect the handle, while FreeLog and HeapFailure observe and steer the heap calls
 * underneath.
 */
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "HeapHooks.h"
#include "support/MemBlock.h"

namespace {

// The room for the handle's address at the start of each heap block.
#if defined(_WIN64)
constexpr size_t kBackPointer = 8;
#else
constexpr size_t kBackPointer = 4;
#endif

CHeapMemHandle* StoredHandle(void* object)
{
    CHeapMemHandle* handle = nullptr;
    // The slot is 8 bytes wide in both builds, but only sizeof(handle) bytes are read: its first
    // four in a 32-bit build.
    std::memcpy(&handle, static_cast<uint8_t*>(object) - 8, sizeof(handle));
    return handle;
}

TEST(MemObject, LivesEightBytesIntoALockedHandle)
{
    FreeLog log;
    ASSERT_TRUE(log.Applied());
    void* object = MemObjectAlloc(20);
    ASSERT_NE(nullptr, object);
    CHeapMemHandle* handle = StoredHandle(object);
    ASSERT_NE(nullptr, handle);
    EXPECT_EQ(MH_MAGIC, handle->magic);
    EXPECT_EQ(nullptr, handle->owner);
    EXPECT_EQ(0, handle->alignClass);
    EXPECT_EQ(MH_E_LOCKED, MemHandleIsLocked(handle)) << "locked for the object's life";
    EXPECT_EQ(static_cast<uint8_t*>(handle->base) + kBackPointer, static_cast<uint8_t*>(object) - 8)
        << "the object starts 8 bytes into the handle's data";
    EXPECT_EQ(20u + 8 + kBackPointer, _msize(handle->base));
    // Kept now, because the handle itself is gone once the object is freed.
    void* base = handle->base;

    MemObjectFree(object);
    EXPECT_TRUE(log.Freed(base)) << "the memory";
    EXPECT_TRUE(log.Freed(handle)) << "the handle";
}

TEST(MemObject, HoldsABlockConstructedInPlace)
{
    void* storage = MemObjectAlloc(sizeof(CMemBlock));
    ASSERT_NE(nullptr, storage);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(storage) % 4);
    auto* block = new (storage) CMemBlock(14, 5);
    EXPECT_TRUE(block->IsValid());
    EXPECT_NE(nullptr, block->Lock());
    block->Unlock();
    block->Free();
    // Placement new leaves destruction to the caller; MemObjectFree gets a bare pointer and cannot
    // run it.
    block->CMemBlock::~CMemBlock();
    MemObjectFree(storage);
}

TEST(MemObject, FreeOfNullDoesNothing)
{
    FreeLog log;
    ASSERT_TRUE(log.Applied());
    MemObjectFree(nullptr);
    EXPECT_FALSE(log.Freed(nullptr)) << "nothing reached the heap";
}

TEST(MemObject, FailedAllocationLeavesNothingBehind)
{
    FreeLog log;
    ASSERT_TRUE(log.Applied());
    // Starts non-null, so the null seen below must come from MemObjectAlloc.
    void* object = &object;
    void* handle = nullptr;
    {
        // Only the data block has this size, 32 bytes in a 32-bit build and 36 in a 64-bit one, so
        // the handle's own allocation still succeeds.
        HeapFailure handleOnly(20 + 8 + kBackPointer);
        ASSERT_TRUE(handleOnly.Applied());
        object = MemObjectAlloc(20);
        handle = handleOnly.LastGranted();
    }
    EXPECT_EQ(nullptr, object) << "the handle was made, its memory was not";
    ASSERT_NE(nullptr, handle);
    EXPECT_TRUE(log.Freed(handle)) << "the handle made for the attempt is destroyed";
    {
        HeapFailure nothing(sizeof(CHeapMemHandle));
        object = MemObjectAlloc(20);
    }
    EXPECT_EQ(nullptr, object);
    // In 32 bits 0xFFFFFFFC + 8 wraps round to 4.
    EXPECT_EQ(nullptr, MemObjectAlloc(0xFFFFFFFCu)) << "size + 8 does not fit";
}

}  // namespace
