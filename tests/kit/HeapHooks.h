#pragma once
#include <cstddef>

#include "ImportPatch.h"

// Heap behaviour that tests need but the run-time library never shows on its
// own (out of memory, a block the heap disowns, a realloc that moves). Each
// hook redirects the test program's own msvcrt imports, through which the
// statically linked module calls the heap, for the life of the object. One
// hook of a kind at a time. A block of n bytes with alignment class c asks the
// heap for n + MemHandleOverhead(c) bytes; the handle object itself for
// sizeof(CHeapMemHandle).
//
//     HeapFailure refuse(64 + 7);             // a 64-byte block aligned to 4
//     EXPECT_EQ(MB_E_ALLOC, block.Alloc(64, MB_ALIGN4));

// malloc and realloc return null for requests of exactly `size` bytes (the
// run-time library itself cannot live with a heap that refuses everything).
class HeapFailure {
public:
    explicit HeapFailure(size_t size);
    bool Applied() const { return malloc_.Applied() && realloc_.Applied(); }
    // The block of the last call that succeeded, or null.
    void* LastGranted() const;

private:
    ImportPatch malloc_;
    ImportPatch realloc_;
};

// Remembers the blocks handed to free (the last 256), and frees them.
class FreeLog {
public:
    FreeLog();
    bool Applied() const { return free_.Applied(); }
    bool Freed(const void* block) const;

private:
    ImportPatch free_;
};

// realloc always moves the block, to a new block whose bytes past the old
// contents are 0xCD, so that growth leaves visible garbage, and where the heap
// allows it, at another distance from a 64-byte boundary.
class MovingRealloc {
public:
    MovingRealloc();
    bool Applied() const { return realloc_.Applied(); }
    // How many of the moves gave an address with another remainder modulo 64.
    int RemainderChanges() const;

private:
    ImportPatch realloc_;
};

// _msize answers `size` for every block.
class FixedMsize {
public:
    explicit FixedMsize(size_t size);
    bool Applied() const { return msize_.Applied(); }

private:
    ImportPatch msize_;
};
