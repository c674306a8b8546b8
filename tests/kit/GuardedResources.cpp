/*
 * Places copies of resources against a no-access page and hands them to a module in place of the
 * originals. Construction redirects the module's LockResource import, copies the named resources,
 * and only then publishes the object through a file-wide pointer. The static replacement gets no
 * object of its own, so it finds the copies through that pointer.
 */
#include "GuardedResources.h"

#include <cstring>

namespace {

GuardedResources* active = nullptr;
// LockResource itself: this code may import through the very table that is patched.
decltype(&LockResource) realLock = nullptr;

size_t PageSize()
{
    SYSTEM_INFO info = {};
    GetSystemInfo(&info);
    return info.dwPageSize;
}

}  // namespace

GuardedBytes::GuardedBytes(const void* bytes, size_t count, size_t alignment)
{
    const size_t page = PageSize();
    // Rounds up to whole pages: with 4096-byte pages, 100 bytes need 4096 and 4097 need 8192. The
    // extra page committed after them becomes the barrier.
    const size_t readable = (count + page - 1) / page * page;
    region = VirtualAlloc(nullptr, readable + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!region)
        return;
    DWORD old = 0;
    auto* base = static_cast<BYTE*>(region);
    if (!VirtualProtect(base + readable, page, PAGE_NOACCESS, &old))
        return;
    // The slack before the copy is cut to a multiple of the alignment. For 4090 bytes aligned to
    // 4, a slack of 6 becomes 4, which leaves two readable bytes before the barrier.
    BYTE* at = base + (readable - count) / alignment * alignment;
    memcpy(at, bytes, count);
    data = at;
    size = count;
}

GuardedBytes::~GuardedBytes()
{
    if (region)
        VirtualFree(region, 0, MEM_RELEASE);
}

GuardedResources::GuardedResources(HMODULE patched, HMODULE library, const wchar_t* type, const std::vector<int>& ids)
    : patch(patched, "kernel32.dll", "LockResource", reinterpret_cast<void*>(&GuardedResources::Lock))
{
    if (!patch.Applied())
        return;
    realLock = patch.Original<decltype(&LockResource)>();
    for (int id : ids) {
        HRSRC resource = library ? FindResourceW(library, MAKEINTRESOURCEW(id), type) : nullptr;
        HGLOBAL loaded = resource ? LoadResource(library, resource) : nullptr;
        const void* original = loaded ? realLock(loaded) : nullptr;
        if (!original) {
            found = false;
            continue;
        }
        auto bytes = std::make_unique<GuardedBytes>(original, SizeofResource(library, resource));
        found = found && bytes->Data();
        copies.push_back(Copy{original, std::move(bytes)});
    }
    active = this;
}

GuardedResources::~GuardedResources()
{
    // Cleared first, so that Lock stops looking at the copies before they are freed. The patch,
    // declared last, is undone before them too.
    active = nullptr;
}

LPVOID WINAPI GuardedResources::Lock(HGLOBAL loaded)
{
    // The address that the real call returns identifies the resource, since the constructor stored
    // the same address beside each copy.
    void* original = realLock(loaded);
    if (active) {
        for (const Copy& copy : active->copies)
            if (copy.original == original)
                return const_cast<void*>(copy.bytes->Data());
    }
    return original;
}
