/*
 * Keeps a resizable buffer behind one memory handle, with the size field as its state: zero means
 * nothing is allocated. The handle is made with the block and survives Free, so a later Alloc uses
 * it again. Callers reach the bytes between Lock and Unlock, and Free and ReAlloc refuse while a
 * lock is held. MemObjectAlloc and MemObjectFree work on a handle of their own, without a
 * CMemBlock.
 */
#include "support/MemBlock.h"

#include <cstdarg>
#include <cstdint>

#include "support/ByteHelpers.h"
#include "support/DeletingDestructor.h"

namespace {

// Exactly one alignment bit chooses its class; none or several mean bytes.
int AlignClassOf(unsigned flags)
{
    switch (flags & (MB_ALIGN2 | MB_ALIGN4 | MB_ALIGN8 | MB_ALIGN64)) {
    case MB_ALIGN2:
        return 2;
    case MB_ALIGN4:
        return 3;
    case MB_ALIGN8:
        return 4;
    case MB_ALIGN64:
        return 5;
    default:
        return 1;
    }
}

}  // namespace

CMemBlock::CMemBlock() : handle(MemHandleCreate(this)), tracker(nullptr), size(0), flags(0) {}

CMemBlock::CMemBlock(unsigned requestedSize, unsigned requestedFlags) : CMemBlock()
{
    // The result is dropped here; after a failure the size stays 0, which GetSize and IsValid
    // reveal.
    Alloc(requestedSize, requestedFlags);
}

CMemBlock::~CMemBlock()
{
    if (size > 0)
        Free();
    // The handle's destructor returns the memory even while locks remain.
    if (handle)
        handle->DeletingDestructor(DELETING_DESTRUCTOR_FREE);
}

int CMemBlock::Alloc(unsigned requestedSize, unsigned requestedFlags, unsigned, unsigned)
{
    flags = requestedFlags;
    // A block that already holds memory is refused, not replaced: Free it first or use ReAlloc.
    if (requestedSize == 0 || size != 0)
        return MB_E_ALLOC;
    if (MemHandleAlloc(handle, requestedSize, AlignClassOf(requestedFlags)) != 0)
        return MB_E_ALLOC;
    size = requestedSize;
    if (requestedFlags & MB_ZEROINIT) {
        void* data = nullptr;
        if (MemHandleLock(handle, &data) == 0) {
            ZeroBytes(data, size);
            MemHandleUnlock(handle);
        }
    }
    return 0;
}

int CMemBlock::Free()
{
    if (size == 0)
        return MB_E_EMPTY;
    if (MemHandleIsLocked(handle) != 0)
        return MB_E_LOCKED;
    MemHandleFree(handle);
    size = 0;
    return 0;
}

void* CMemBlock::GetTracker()
{
    return tracker;
}

unsigned CMemBlock::GetSize()
{
    return size;
}

void* CMemBlock::Lock()
{
    if (size == 0)
        return nullptr;
    void* data = nullptr;
    if (MemHandleLock(handle, &data) != 0)
        return nullptr;
    return data;
}

// Takes pairs of size and pointer, closed by a zero size that still needs a pointer after it,
// because both are read before the test. With 16, &a, 8, &b, 0, null, a gets the start and b gets
// start + 16. Sizes are cut to 16 bits, and their sum is not compared with the block's size. If
// locking fails, only base and the first part are set to null, so test base before using any part.
// One Unlock releases them all.
void CMemBlock::LockParts(void** base, ...)
{
    va_list args;
    va_start(args, base);
    const uint16_t firstSize = static_cast<uint16_t>(va_arg(args, unsigned));
    void** firstPart = va_arg(args, void**);
    *base = nullptr;
    *firstPart = nullptr;
    auto* data = static_cast<unsigned char*>(Lock());
    if (data) {
        *base = data;
        *firstPart = data;
        unsigned offset = firstSize;
        for (;;) {
            const uint16_t partSize = static_cast<uint16_t>(va_arg(args, unsigned));
            void** part = va_arg(args, void**);
            if (partSize == 0)
                break;
            *part = data + offset;
            offset += partSize;
        }
    }
    va_end(args);
}

int CMemBlock::ReAlloc(unsigned newSize, unsigned newFlags)
{
    if (newSize == 0)
        return MB_E_ALLOC;
    if (size == 0)
        return Alloc(newSize, newFlags, 0, 0);
    if (MemHandleIsLocked(handle) != 0)
        return MB_E_LOCKED;
    if (MemHandleReAlloc(handle, newSize, 0) != 0)
        return MB_E_ALLOC;
    const unsigned oldSize = size;
    // Only growth is cleared, and the flags stored by Alloc decide, not newFlags: going from 100
    // to 160 bytes zeroes 60 from offset 100.
    if (static_cast<int>(newSize - oldSize) > 0 && (flags & MB_ZEROINIT)) {
        void* data = nullptr;
        if (MemHandleLock(handle, &data) == 0) {
            ZeroBytes(static_cast<unsigned char*>(data) + oldSize, newSize - oldSize);
            MemHandleUnlock(handle);
        }
    }
    size = newSize;
    return 0;
}

void CMemBlock::Fill(int value)
{
    if (size == 0)
        return;
    void* data = nullptr;
    if (MemHandleLock(handle, &data) == 0) {
        FillBytes(data, size, value);
        MemHandleUnlock(handle);
    }
}

BOOL CMemBlock::Unlock()
{
    // FALSE means the block is still locked after this call; an empty block answers TRUE.
    if (size == 0 || MemHandleUnlock(handle) != 0)
        return TRUE;
    return MemHandleIsLocked(handle) == 0;
}

BOOL CMemBlock::IsValid()
{
    return size != 0 && MemHandleCheck(handle) == 0;
}

void* MemObjectAlloc(unsigned size)
{
    constexpr unsigned HEADER = 8;
    // Without this, a size of 0xFFFFFFFC plus the header would wrap to 4 bytes.
    if (size > ~0u - HEADER)
        return nullptr;
    CMemHandle* handle = nullptr;
    if (MemHandleNew(size + HEADER, 0, &handle, nullptr) != 0) {
        if (handle)
            MemHandleDelete(handle);
        return nullptr;
    }
    void* data = nullptr;
    if (MemHandleLock(handle, &data) != 0) {
        MemHandleDelete(handle);
        return nullptr;
    }
    // The lock stays held on success so that the object keeps its address; MemObjectFree releases
    // it.
    CopyBytes(&handle, data, sizeof(handle));
    return static_cast<unsigned char*>(data) + HEADER;
}

void MemObjectFree(void* object)
{
    if (!object)
        return;
    CMemHandle* handle = nullptr;
    // Needs the exact pointer MemObjectAlloc returned. The handle is copied out first because its
    // stored address lies in the memory being released.
    CopyBytes(static_cast<unsigned char*>(object) - 8, &handle, sizeof(handle));
    MemHandleUnlock(handle);
    MemHandleDelete(handle);
}
