/*
 * Builds and tears down a record whose path points into its own locked memory block, so path is
 * valid only until Destroy unlocks and frees that block.
 */
#include "HostResourceRecord.h"

bool HostResourceRecord::Create(const wchar_t* resourcePath)
{
    size = sizeof(HostResourceRecord);
    path = nullptr;
    module = nullptr;
    length = 0;
    block = new HostMemBlock;
    if (!block)
        return false;
    uint32_t characters = 0;
    while (resourcePath[characters])
        ++characters;
    // Two bytes per character plus the terminator: a path of 3 characters takes 8 bytes.
    if (block->Alloc((characters + 1) * 2, 5, 0, 0) != 0)
        return false;
    auto* copy = static_cast<wchar_t*>(block->Lock());
    if (!copy)
        return false;
    memcpy(copy, resourcePath, (characters + 1) * 2);
    path = copy;
    length = characters;
    return true;
}

void HostResourceRecord::Destroy()
{
    if (module)
        FreeLibrary(module);
    module = nullptr;
    if (block) {
        block->Unlock();
        block->Free();
        delete block;
    }
    block = nullptr;
    path = nullptr;
    length = 0;
}
