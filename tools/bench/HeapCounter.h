#pragma once
#include <cstdint>

// Counts the run-time heap calls of this program (the module's code is linked
// into it) by patching its imports of malloc, calloc and realloc.
class HeapCounter {
public:
    HeapCounter();
    ~HeapCounter();
    HeapCounter(const HeapCounter&) = delete;
    HeapCounter& operator=(const HeapCounter&) = delete;

    bool Applied() const;
    uint64_t Allocations() const;
};
