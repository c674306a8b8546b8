/*
 * Hands out movable heap blocks through handles. The MemHandle functions keep the rules: they test
 * the handle, read its state word and then call the virtual Do methods, which touch the heap. The
 * state word carries two flags above a 14-bit lock count, so a live handle is free, empty or
 * holding. An allocation must come before a lock, and locks must be undone before a resize. The
 * stored alignment class must stay the one the block was made with, since the data's place is
 * recomputed from it.
 */
#include "support/MemHandle.h"

#include <malloc.h>

#include <cstddef>
#include <cstdlib>
#include <new>

#include "support/ByteHelpers.h"
#include "support/DeletingDestructor.h"

#if defined(_WIN64)
// On x64 the table pointer takes bytes 0 to 7, state 8 and 9, magic 10 and 11; four bytes of
// padding then bring owner to 16. On x86 the same fields pack into 20 bytes without padding.
static_assert(offsetof(CMemHandle, state) == 8, "state follows the table pointer");
static_assert(offsetof(CMemHandle, magic) == 10, "magic at 10");
static_assert(offsetof(CMemHandle, owner) == 16, "owner at 16");
static_assert(offsetof(CMemHandle, alignClass) == 24, "alignment class at 24");
static_assert(offsetof(CHeapMemHandle, base) == 32, "base follows the handle fields");
static_assert(sizeof(CHeapMemHandle) == 40, "CHeapMemHandle: table, state, magic, owner, class, base");
#else
static_assert(offsetof(CMemHandle, state) == 4, "state follows the table pointer");
static_assert(offsetof(CMemHandle, magic) == 6, "magic at 6");
static_assert(offsetof(CMemHandle, owner) == 8, "owner at 8");
static_assert(offsetof(CMemHandle, alignClass) == 12, "alignment class at 12");
static_assert(offsetof(CHeapMemHandle, base) == 16, "base follows the handle fields");
static_assert(sizeof(CHeapMemHandle) == 20, "CHeapMemHandle: table, state, magic, owner, class, base");
#endif

namespace {

constexpr int MAX_ALIGN_CLASS = 5;
// Each heap block starts with room for the handle's address: 4 bytes on x86, 8 on x64.
constexpr uintptr_t BACK_POINTER = sizeof(CMemHandle*);
// Indexed by alignment class; classes 0 and 1 both mean no alignment. Entries must be powers of
// two, because BackPointerOffset rounds with a mask.
constexpr uintptr_t ALIGNMENTS[MAX_ALIGN_CLASS + 1] = {1, 1, 2, 4, 8, 64};

// Accepts 0x4002, holding with two locks, but refuses 0xC000, which has both flags, and 0x0002, a
// lock count with nothing allocated.
bool IsLive(const CMemHandle* handle)
{
    if (!handle || handle->magic != MH_MAGIC)
        return false;
    const uint16_t kind = handle->state & (MH_HOLDING | MH_EMPTY);
    if (kind == (MH_HOLDING | MH_EMPTY))
        return false;
    return kind != 0 || (handle->state & MH_LOCK_MASK) == 0;
}

bool IsHolding(const CMemHandle* handle)
{
    return (handle->state & MH_HOLDING) != 0;
}
bool IsEmpty(const CMemHandle* handle)
{
    return (handle->state & MH_EMPTY) != 0;
}
unsigned LockCount(const CMemHandle* handle)
{
    return handle->state & MH_LOCK_MASK;
}

void MarkHolding(CMemHandle* handle)
{
    handle->state = (handle->state & MH_LOCK_MASK) | MH_HOLDING;
}
void MarkEmpty(CMemHandle* handle)
{
    handle->state = (handle->state & MH_LOCK_MASK) | MH_EMPTY;
}
void MarkFree(CMemHandle* handle)
{
    handle->state &= MH_LOCK_MASK;
}

// Offset of the back pointer from the start of the heap block: the data sits
// just after it, at the first aligned address past the back pointer's room.
uintptr_t BackPointerOffset(const void* base, int alignClass)
{
    // alignClass must be 0 to 5, as it indexes the table unchecked. On x64 with base 0x1010 and
    // class 5, start is 0x1018, data rounds up to 0x1040 and the back pointer goes at offset 0x28.
    const uintptr_t start = reinterpret_cast<uintptr_t>(base) + BACK_POINTER;
    const uintptr_t alignment = ALIGNMENTS[alignClass];
    const uintptr_t data = (start + alignment - 1) & ~(alignment - 1);
    return data - BACK_POINTER - reinterpret_cast<uintptr_t>(base);
}

// The heap block for size data bytes, or 0 when the sum does not fit.
size_t BlockSize(unsigned size, int alignClass)
{
    const unsigned added = MemHandleOverhead(alignClass);
    // Subtracting first avoids a sum that wraps. The overhead is never 0, so a result of 0 can
    // only mean failure.
    return size > ~0u - added ? 0 : size_t(size) + added;
}

}  // namespace

unsigned MemHandleOverhead(int alignClass)
{
    if (alignClass <= 0 || alignClass > MAX_ALIGN_CLASS)
        return static_cast<unsigned>(BACK_POINTER);
    // Padding is at most the alignment less one: class 5 on x64 adds 64 + 8 - 1 = 71 bytes, so 100
    // data bytes need a block of 171.
    return static_cast<unsigned>(ALIGNMENTS[alignClass] + BACK_POINTER - 1);
}

CMemHandle::~CMemHandle()
{
    // Through volatile, so the stores survive although the object dies here:
    // a stale pointer to a destroyed handle must fail the validity test.
    *static_cast<volatile uint16_t*>(&state) = 0;
    *static_cast<volatile uint16_t*>(&magic) = 0;
    *static_cast<void* volatile*>(&owner) = nullptr;
    *static_cast<volatile int32_t*>(&alignClass) = 0;
}

CHeapMemHandle::~CHeapMemHandle()
{
    if (base)
        DoFree();
}

DEFINE_DELETING_DESTRUCTOR(CHeapMemHandle)

int CHeapMemHandle::DoAlloc(unsigned size)
{
    const size_t bytes = BlockSize(size, alignClass);
    if (bytes == 0)
        return MH_E_NO_MEMORY;
    base = std::malloc(bytes);
    if (!base)
        return MH_E_NO_MEMORY;
    auto* block = static_cast<unsigned char*>(base);
    CMemHandle* self = this;
    CopyBytes(&self, block + BackPointerOffset(base, alignClass), sizeof(self));
    return 0;
}

int CHeapMemHandle::DoReAlloc(unsigned newSize)
{
    const size_t bytes = BlockSize(newSize, alignClass);
    if (bytes == 0)
        return MH_E_NO_MEMORY;
    const uintptr_t oldOffset = BackPointerOffset(base, alignClass);
    void* moved = std::realloc(base, bytes);
    // A failed realloc leaves the old block alone, and base still points to it, so the handle
    // keeps its data.
    if (!moved)
        return MH_E_NO_MEMORY;
    base = moved;
    const uintptr_t newOffset = BackPointerOffset(base, alignClass);
    // realloc keeps the bytes at their old offset, but the new start can need other padding. With
    // class 5 on x64, going from 0x1010 to 0x2020 changes the offset from 0x28 to 0x18, so back
    // pointer and data shift down 16 bytes together.
    if (newOffset != oldOffset) {
        auto* block = static_cast<unsigned char*>(base);
        MoveBytes(block + oldOffset, block + newOffset, newSize + static_cast<unsigned>(BACK_POINTER));
    }
    return 0;
}

void* CHeapMemHandle::DoLock()
{
    if (!base)
        return nullptr;
    return static_cast<unsigned char*>(base) + BackPointerOffset(base, alignClass) + BACK_POINTER;
}

void CHeapMemHandle::DoUnlock() {}

int CHeapMemHandle::DoFree()
{
    std::free(base);
    base = nullptr;
    return 0;
}

int CHeapMemHandle::DoCheck()
{
    if (!base)
        return 0;
    const size_t bytes = _msize(base);
    if (bytes == 0 || bytes == size_t(-1) || !IsWritable(base, static_cast<unsigned>(bytes)))
        return MH_E_CORRUPT;
    return 0;
}

// Works back from the heap's size: 171 bytes with class 5 on x64 give 171 - 71 = 100.
int CHeapMemHandle::DoGetSize(unsigned* size)
{
    *size = base ? static_cast<unsigned>(_msize(base)) - MemHandleOverhead(alignClass) : 0;
    return 0;
}

CMemHandle* MemHandleCreate(void* owner)
{
    return new (std::nothrow) CHeapMemHandle(owner);
}

// When the allocation fails, *out still holds the new handle, and the caller has to delete it.
int MemHandleNew(unsigned size, int alignClass, CMemHandle** out, void* owner)
{
    CMemHandle* handle = MemHandleCreate(owner);
    *out = handle;
    if (!handle)
        return MH_E_NO_MEMORY;
    return MemHandleAlloc(handle, size, alignClass);
}

// The result is that of the free. A locked handle gives MH_E_LOCKED but is destroyed all the same,
// and its destructor frees the block, so locked addresses die with it.
int MemHandleDelete(CMemHandle* handle)
{
    const int code = MemHandleFree(handle);
    if (code != MH_E_INVALID)
        handle->DeletingDestructor(DELETING_DESTRUCTOR_FREE);
    return code;
}

int MemHandleAlloc(CMemHandle* handle, unsigned size, int alignClass)
{
    if (!IsLive(handle))
        return MH_E_INVALID;
    const int previousClass = handle->alignClass;
    // Set before DoAlloc, which reads it for size and padding; a failure below puts the old class
    // back.
    handle->alignClass = alignClass;
    int code = 0;
    if (IsEmpty(handle) || IsHolding(handle))
        code = MH_E_ALLOCATED;
    else if (alignClass < 0 || alignClass > MAX_ALIGN_CLASS)
        code = MH_E_BAD_ALIGN;
    else if (size == 0)
        MarkEmpty(handle);
    else if ((code = handle->DoAlloc(size)) == 0)
        MarkHolding(handle);
    if (code != 0)
        handle->alignClass = previousClass;
    return code;
}

int MemHandleReAlloc(CMemHandle* handle, unsigned newSize, int alignClass)
{
    if (!IsLive(handle))
        return MH_E_INVALID;
    const int previousClass = handle->alignClass;
    // Class 0 keeps the current class, which also outlasts MemHandleFree. A handle of class 3
    // accepts 0 or 3 here; once allocated, even if empty, it answers 4 with MH_E_ALIGN_CHANGE.
    if (alignClass == 0)
        alignClass = previousClass;
    handle->alignClass = alignClass;
    int code = 0;
    // Resizing can move the block, which would leave locked addresses dangling.
    if (LockCount(handle) != 0)
        code = MH_E_LOCKED;
    else if (alignClass < 0 || alignClass > MAX_ALIGN_CLASS)
        code = MH_E_BAD_ALIGN;
    else if (!IsEmpty(handle) && !IsHolding(handle)) {
        if (newSize == 0)
            MarkEmpty(handle);
        else if ((code = handle->DoAlloc(newSize)) == 0)
            MarkHolding(handle);
    } else if (alignClass != previousClass)
        code = MH_E_ALIGN_CHANGE;
    else if (IsEmpty(handle)) {
        if (newSize != 0 && (code = handle->DoAlloc(newSize)) == 0)
            MarkHolding(handle);
    } else if (newSize != 0)
        code = handle->DoReAlloc(newSize);
    else if ((code = handle->DoFree()) == 0)
        MarkEmpty(handle);
    if (code != 0)
        handle->alignClass = previousClass;
    return code;
}

int MemHandleFree(CMemHandle* handle)
{
    if (!IsLive(handle))
        return MH_E_INVALID;
    if (LockCount(handle) != 0)
        return MH_E_LOCKED;
    if (IsEmpty(handle)) {
        MarkFree(handle);
        return 0;
    }
    if (!IsHolding(handle))
        return MH_E_NOT_ALLOCATED;
    const int code = handle->DoFree();
    if (code == 0)
        MarkFree(handle);
    return code;
}

int MemHandleLock(CMemHandle* handle, void** data)
{
    if (!IsLive(handle))
        return MH_E_INVALID;
    *data = nullptr;
    if (!IsEmpty(handle) && !IsHolding(handle))
        return MH_E_NOT_ALLOCATED;
    // A further lock would carry into the state bits and corrupt the handle.
    if (LockCount(handle) == MH_LOCK_MASK)
        return MH_E_LOCK_FAILED;
    // An empty handle has no block, so its lock yields this non-null address for zero bytes.
    // Writing there would overwrite the magic and make the handle invalid.
    void* address = &handle->magic;
    if (IsHolding(handle)) {
        address = handle->DoLock();
        if (!address)
            return MH_E_LOCK_FAILED;
    }
    // Counted after DoLock succeeds, so a failed lock needs no unlock.
    ++handle->state;
    *data = address;
    return 0;
}

int MemHandleUnlock(CMemHandle* handle)
{
    if (!IsLive(handle))
        return MH_E_INVALID;
    if (LockCount(handle) == 0)
        return MH_E_NOT_LOCKED;
    // The count is above 0 here, so the decrement cannot borrow from the flag bits.
    --handle->state;
    handle->DoUnlock();
    return 0;
}

// MH_E_LOCKED is the answer yes, not a failure; a plain nonzero test would also take an invalid
// handle for a locked one.
int MemHandleIsLocked(CMemHandle* handle)
{
    if (!IsLive(handle))
        return MH_E_INVALID;
    return LockCount(handle) != 0 ? MH_E_LOCKED : 0;
}

int MemHandleCheck(CMemHandle* handle)
{
    if (!IsLive(handle))
        return MH_E_INVALID;
    return IsHolding(handle) ? handle->DoCheck() : 0;
}
