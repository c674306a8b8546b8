#pragma once
// The driver's movable memory block as its own headers declare it: ten
// operations in this table order, no virtual destructor, 32-bit booleans,
// LockParts variadic (and so __cdecl with the object first on the stack).
#include "../common/MsWin32.h"

class __declspec(novtable) IMemBlock {
public:
    virtual int __thiscall Alloc(unsigned size, unsigned flags, unsigned reserved1, unsigned reserved2) = 0;
    virtual int __thiscall Free() = 0;
    virtual void* __thiscall GetTracker() = 0;
    virtual unsigned __thiscall GetSize() = 0;
    virtual void* __thiscall Lock() = 0;
    virtual void __cdecl LockParts(void** base, ...) = 0;
    virtual int __thiscall ReAlloc(unsigned newSize, unsigned flags) = 0;
    virtual void __thiscall Fill(int value) = 0;
    virtual BOOL __thiscall Unlock() = 0;
    virtual BOOL __thiscall IsValid() = 0;

protected:
    ~IMemBlock() = default;
};

enum : int { BLOCK_E_ALLOC = -100, BLOCK_E_LOCKED = -102, BLOCK_E_EMPTY = -104 };
constexpr unsigned BLOCK_ZEROINIT = 0x01;
