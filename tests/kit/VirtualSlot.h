#pragma once
#include <cstdint>
#include <cstring>

// The byte offset of a virtual member function's slot in its class's table,
// read from a pointer to it as the Itanium C++ ABI of GCC and clang stores
// one: an address word and an adjustment word. On x86 and x64 the address
// word of a virtual holds 1 + the offset; on ARM64 it holds the offset and
// the adjustment word is 2 x the adjustment + 1. -1 for a function that is
// not virtual or that needs an adjusted this (not of the class's own table).
template <typename Pmf>
long VirtualSlotOffset(Pmf member)
{
    static_assert(sizeof(Pmf) == 2 * sizeof(uintptr_t), "member pointer: address word and adjustment word");
    uintptr_t words[2];
    std::memcpy(words, &member, sizeof words);
#if defined(__aarch64__)
    if (words[1] != 1)
        return -1;
    return static_cast<long>(words[0]);
#else
    if (words[1] != 0 || (words[0] & 1) == 0)
        return -1;
    return static_cast<long>(words[0] - 1);
#endif
}
