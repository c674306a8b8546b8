#pragma once
#include <windows.h>

#include "support/MemHandle.h"

// The module's general buffer: a movable block of heap memory, reached only
// while locked. Failures are result codes, never exceptions.
//
// The table of virtual operations is shared with the host (its resource module
// record holds a block and the module calls IsValid through the table), so it
// follows the layout Microsoft's compiler gives: declaration order is slot
// order, no virtual destructor, LockParts variadic (cdecl), 32-bit booleans.

enum : unsigned {
    MB_ZEROINIT = 0x01,
    MB_ALIGN2 = 0x02,
    MB_ALIGN4 = 0x04,
    MB_ALIGN8 = 0x08,
    MB_ALIGN64 = 0x40,
};

enum : int {
    MB_E_ALLOC = -100,
    MB_E_LOCKED = -102,
    MB_E_EMPTY = -104,
};

class CMemBlock {
public:
    CMemBlock();
    CMemBlock(unsigned size, unsigned flags);
    ~CMemBlock();
    CMemBlock(const CMemBlock&) = delete;
    CMemBlock& operator=(const CMemBlock&) = delete;

    virtual int __thiscall Alloc(unsigned size, unsigned flags, unsigned reserved1 = 0, unsigned reserved2 = 0);
    virtual int __thiscall Free();
    virtual void* __thiscall GetTracker();
    virtual unsigned __thiscall GetSize();
    virtual void* __thiscall Lock();
    virtual void __cdecl LockParts(void** base, ...);
    virtual int __thiscall ReAlloc(unsigned newSize, unsigned flags);
    virtual void __thiscall Fill(int value);
    virtual BOOL __thiscall Unlock();
    virtual BOOL __thiscall IsValid();

private:
    CMemHandle* handle;
    void* tracker;
    unsigned size;
    unsigned flags;
};

#if defined(_WIN64)
static_assert(sizeof(CMemBlock) == 32, "CMemBlock: table, handle, tracker (8 bytes each), size, flags");
#else
static_assert(sizeof(CMemBlock) == 20, "CMemBlock: table, handle, tracker, size, flags");
#endif

// Places an object inside a permanently locked memory handle: returns room for
// size bytes, or null. The handle's address sits in the 8 bytes before the
// result (4 of them and 4 reserved on x86; all 8 on x64).
void* MemObjectAlloc(unsigned size);
// Releases what MemObjectAlloc returned (null is allowed); run the object's
// destructor first.
void MemObjectFree(void* object);
