#include "HeapHooks.h"

#include <windows.h>

#include <malloc.h>

#include <cstdint>
#include <cstring>

namespace {

const char CRT[] = "msvcrt.dll";

HMODULE Program()
{
    return GetModuleHandleW(nullptr);
}

// The real functions, called by the hooks while the imports point at them.
template <class Function>
Function Real(const char* name)
{
    return reinterpret_cast<Function>(GetProcAddress(GetModuleHandleA(CRT), name));
}

using Malloc = void*(__cdecl*)(size_t);
using Realloc = void*(__cdecl*)(void*, size_t);
using Free = void(__cdecl*)(void*);
using Msize = size_t(__cdecl*)(void*);

size_t refusedSize = 0;
void* lastGranted = nullptr;

void* Granted(void* block)
{
    return lastGranted = block;
}

void* __cdecl RefusingMalloc(size_t size)
{
    return size != refusedSize ? Granted(Real<Malloc>("malloc")(size)) : nullptr;
}

void* __cdecl RefusingRealloc(void* block, size_t size)
{
    return size != refusedSize ? Granted(Real<Realloc>("realloc")(block, size)) : nullptr;
}

constexpr int FREE_LOG_SIZE = 256;
const void* freed[FREE_LOG_SIZE];
int freedCount = 0;

void __cdecl LoggingFree(void* block)
{
    freed[freedCount++ % FREE_LOG_SIZE] = block;
    Real<Free>("free")(block);
}

int remainderChanges = 0;

// A new block at another distance from a 64-byte boundary than the old one,
// where the heap gives one within a few tries: the blocks tried in vain are
// held meanwhile so that each try gets a fresh address. (The x64 heap hands out
// 16-byte-aligned blocks, so only four distances exist there, and a plain
// malloc may well land on the old one every time.)
void* MallocElsewhere(const void* block, size_t size)
{
    constexpr int TRIES = 8;
    void* tried[TRIES];
    int count = 0;
    void* moved = Real<Malloc>("malloc")(size);
    while (moved && count < TRIES &&
           ((reinterpret_cast<uintptr_t>(moved) ^ reinterpret_cast<uintptr_t>(block)) & 63) == 0) {
        tried[count++] = moved;
        moved = Real<Malloc>("malloc")(size);
    }
    while (count > 0)
        Real<Free>("free")(tried[--count]);
    return moved;
}

void* __cdecl MovingReallocHook(void* block, size_t size)
{
    if (!block)
        return Real<Malloc>("malloc")(size);
    void* moved = MallocElsewhere(block, size);
    if (!moved)
        return nullptr;
    const size_t oldSize = Real<Msize>("_msize")(block);
    std::memset(moved, 0xCD, size);
    std::memcpy(moved, block, oldSize < size ? oldSize : size);
    if ((reinterpret_cast<uintptr_t>(moved) ^ reinterpret_cast<uintptr_t>(block)) & 63)
        ++remainderChanges;
    Real<Free>("free")(block);
    return moved;
}

size_t fixedSize = 0;

size_t __cdecl FixedMsizeHook(void*)
{
    return fixedSize;
}

template <class Hook>
void* Address(Hook hook)
{
    return reinterpret_cast<void*>(hook);
}

}  // namespace

HeapFailure::HeapFailure(size_t size)
    : malloc_((refusedSize = size, lastGranted = nullptr, Program()), CRT, "malloc", Address(&RefusingMalloc)),
      realloc_(Program(), CRT, "realloc", Address(&RefusingRealloc))
{}

void* HeapFailure::LastGranted() const
{
    return lastGranted;
}

FreeLog::FreeLog() : free_((freedCount = 0, Program()), CRT, "free", Address(&LoggingFree)) {}

bool FreeLog::Freed(const void* block) const
{
    const int count = freedCount < FREE_LOG_SIZE ? freedCount : FREE_LOG_SIZE;
    for (int i = 0; i < count; ++i)
        if (freed[i] == block)
            return true;
    return false;
}

MovingRealloc::MovingRealloc()
    : realloc_((remainderChanges = 0, Program()), CRT, "realloc", Address(&MovingReallocHook))
{}

int MovingRealloc::RemainderChanges() const
{
    return remainderChanges;
}

FixedMsize::FixedMsize(size_t size) : msize_((fixedSize = size, Program()), CRT, "_msize", Address(&FixedMsizeHook)) {}
