#pragma once
#include <windows.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "ImportPatch.h"

// A copy of some bytes that ends where a no-access page begins, so that
// reading one byte past them faults. With an alignment, the copy starts on a
// multiple of it, as close to the page as that allows: a dialog template laid
// out for a DWORD boundary is read otherwise at an address 2 mod 4.
class GuardedBytes {
public:
    GuardedBytes(const void* bytes, size_t size, size_t alignment = 1);
    ~GuardedBytes();
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    const void* Data() const { return data; }
    size_t Size() const { return size; }

private:
    void* region = nullptr;
    const void* data = nullptr;
    size_t size = 0;
};

// While the object lives, a module's LockResource hands out, for each resource
// named here, a GuardedBytes copy of it instead of the bytes in the image: a
// reader that goes one byte past such a resource faults. Other resources come
// as they are. One at a time.
//
//     GuardedResources guarded(GetModuleHandleW(nullptr), library, RT_DIALOG, {264, 267});
//     ASSERT_TRUE(guarded.Applied());
class GuardedResources {
public:
    GuardedResources(HMODULE patched, HMODULE library, const wchar_t* type, const std::vector<int>& ids);
    ~GuardedResources();
    GuardedResources(const GuardedResources&) = delete;
    GuardedResources& operator=(const GuardedResources&) = delete;

    // Patched, and every resource named was found and copied.
    bool Applied() const { return patch.Applied() && found; }

private:
    static LPVOID WINAPI Lock(HGLOBAL loaded);

    struct Copy {
        const void* original;
        std::unique_ptr<GuardedBytes> bytes;
    };
    std::vector<Copy> copies;
    bool found = true;
    ImportPatch patch;
};
