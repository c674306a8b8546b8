/*
 * Implements the driver's memory block on the process heap. A size_ of 0 marks the block as empty,
 * and locks_ counts the locks outstanding: Lock and LockParts raise it, Unlock lowers it, and Free
 * and ReAlloc refuse while it is not 0. Each table method first passes its slot number to Count.
 */
#include "HostMemBlock.h"

HostMemBlock::~HostMemBlock()
{
    if (data_)
        HeapFree(GetProcessHeap(), 0, data_);
}

int __thiscall HostMemBlock::Alloc(unsigned size, unsigned flags, unsigned, unsigned)
{
    Count(0);
    // Kept because ReAlloc later decides from these flags whether to zero the added bytes.
    flags_ = flags;
    if (size == 0 || size_ != 0)
        return BLOCK_E_ALLOC;
    data_ = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), (flags & BLOCK_ZEROINIT) ? HEAP_ZERO_MEMORY : 0, size));
    if (!data_)
        return BLOCK_E_ALLOC;
    size_ = size;
    return 0;
}

int __thiscall HostMemBlock::Free()
{
    Count(1);
    if (size_ == 0)
        return BLOCK_E_EMPTY;
    if (locks_ != 0)
        return BLOCK_E_LOCKED;
    HeapFree(GetProcessHeap(), 0, data_);
    data_ = nullptr;
    size_ = 0;
    return 0;
}

void* __thiscall HostMemBlock::GetTracker()
{
    Count(2);
    return nullptr;
}

unsigned __thiscall HostMemBlock::GetSize()
{
    Count(3);
    return size_;
}

void* __thiscall HostMemBlock::Lock()
{
    Count(4);
    if (size_ == 0)
        return nullptr;
    ++locks_;
    return data_;
}

void __cdecl HostMemBlock::LockParts(void** base, ...)
{
    Count(5);
    __builtin_va_list arguments;
    __builtin_va_start(arguments, base);
    unsigned firstSize = __builtin_va_arg(arguments, unsigned);
    void** firstPart = __builtin_va_arg(arguments, void**);
    *base = nullptr;
    *firstPart = nullptr;
    // On an empty block only base and the first part are set to null; later part pointers keep
    // what the caller put there.
    if (size_ != 0) {
        ++locks_;
        *base = data_;
        *firstPart = data_;
        unsigned offset = firstSize & 0xFFFF;
        for (;;) {
            // Size and pointer are both read before the test, so the closing 0 needs a pointer
            // after it. Only the low 16 bits of a size count.
            unsigned partSize = __builtin_va_arg(arguments, unsigned) & 0xFFFF;
            void** part = __builtin_va_arg(arguments, void**);
            if (partSize == 0)
                break;
            *part = data_ + offset;
            offset += partSize;
        }
    }
    __builtin_va_end(arguments);
}

int __thiscall HostMemBlock::ReAlloc(unsigned newSize, unsigned flags)
{
    Count(6);
    if (newSize == 0)
        return BLOCK_E_ALLOC;
    if (size_ == 0)
        return Alloc(newSize, flags, 0, 0);
    if (locks_ != 0)
        return BLOCK_E_LOCKED;
    void* moved = HeapReAlloc(GetProcessHeap(), 0, data_, newSize);
    // After a failure the old memory is still valid, so data_ and size_ stay as they were.
    if (!moved)
        return BLOCK_E_ALLOC;
    data_ = static_cast<uint8_t*>(moved);
    if (newSize > size_ && (flags_ & BLOCK_ZEROINIT))
        memset(data_ + size_, 0, newSize - size_);
    size_ = newSize;
    return 0;
}

void __thiscall HostMemBlock::Fill(int value)
{
    Count(7);
    if (size_ != 0)
        memset(data_, value & 0xFF, size_);
}

BOOL __thiscall HostMemBlock::Unlock()
{
    Count(8);
    // Nothing to unlock counts as success; otherwise the answer is 1 only when the last lock goes.
    if (size_ == 0 || locks_ == 0)
        return 1;
    --locks_;
    return locks_ == 0;
}

BOOL __thiscall HostMemBlock::IsValid()
{
    Count(9);
    if (size_ == 0 || !data_)
        return 0;
    size_t held = HeapSize(GetProcessHeap(), 0, data_);
    // The failure value -1 would pass as a huge size, so it is ruled out first.
    return held != static_cast<size_t>(-1) && held >= size_;
}
