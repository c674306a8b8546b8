/*
 * Counts heap calls by pointing the program's malloc, calloc and realloc imports at wrappers,
 * which add one to a shared counter and pass the call on to the real function. The constructor
 * installs the wrappers and the destructor puts the former addresses back.
 */
#include "HeapCounter.h"

#include <windows.h>

#include <cstddef>

#include "ImportPatch.h"

namespace {

// Never reset, so a caller takes the difference of two readings. Interlocked, since threads may
// allocate at the same time.
volatile LONG allocations = 0;
void* (*realMalloc)(size_t) = nullptr;
void* (*realCalloc)(size_t, size_t) = nullptr;
void* (*realRealloc)(void*, size_t) = nullptr;
// Former import addresses in the order malloc, calloc, realloc, which the destructor's names must
// match.
void* patched[3] = {};

void* CountingMalloc(size_t size)
{
    InterlockedIncrement(&allocations);
    return realMalloc(size);
}

void* CountingCalloc(size_t count, size_t size)
{
    InterlockedIncrement(&allocations);
    return realCalloc(count, size);
}

void* CountingRealloc(void* block, size_t size)
{
    InterlockedIncrement(&allocations);
    return realRealloc(block, size);
}

}  // namespace

HeapCounter::HeapCounter()
{
    HMODULE program = GetModuleHandleW(nullptr);
    patched[0] = PatchImport(program, "msvcrt.dll", "malloc", reinterpret_cast<void*>(&CountingMalloc));
    patched[1] = PatchImport(program, "msvcrt.dll", "calloc", reinterpret_cast<void*>(&CountingCalloc));
    patched[2] = PatchImport(program, "msvcrt.dll", "realloc", reinterpret_cast<void*>(&CountingRealloc));
    realMalloc = reinterpret_cast<void* (*)(size_t)>(patched[0]);
    realCalloc = reinterpret_cast<void* (*)(size_t, size_t)>(patched[1]);
    realRealloc = reinterpret_cast<void* (*)(void*, size_t)>(patched[2]);
}

HeapCounter::~HeapCounter()
{
    HMODULE program = GetModuleHandleW(nullptr);
    const char* names[3] = {"malloc", "calloc", "realloc"};
    for (int i = 0; i < 3; ++i) {
        // A null entry means there is no former address to restore.
        if (patched[i])
            PatchImport(program, "msvcrt.dll", names[i], patched[i]);
    }
}

bool HeapCounter::Applied() const
{
    return patched[0] != nullptr;
}

uint64_t HeapCounter::Allocations() const
{
    return static_cast<uint64_t>(allocations);
}
