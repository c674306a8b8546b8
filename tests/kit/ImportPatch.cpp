/*
 * Swaps the address that a loaded module holds for one of its imported functions. PatchImport
 * finds the slot by DLL and function name and exchanges its content; ImportPatch does this on
 * construction and, if an old address came back, again on destruction. The second time the slot is
 * searched for anew, so the module must still be loaded and both name strings, kept as pointers,
 * must still exist.
 */
#include "ImportPatch.h"

namespace {

template <class T>
T* At(HMODULE module, DWORD rva)
{
    return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + rva);
}

// The import address table slot of the function, or null. The headers are the
// ones of this build's architecture (PE32 on x86, PE32+ on x64), as are the
// modules it patches.
void** FindSlot(HMODULE module, const char* dllName, const char* functionName)
{
    if (!module)
        return nullptr;
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(module);
    auto* nt = At<IMAGE_NT_HEADERS>(module, dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return nullptr;
    for (auto* entry = At<IMAGE_IMPORT_DESCRIPTOR>(module, imports.VirtualAddress); entry->Name; ++entry) {
        // Names are read through OriginalFirstThunk, because the loader overwrites the FirstThunk
        // entries with addresses. A descriptor without it cannot be searched by name.
        if (lstrcmpiA(At<char>(module, entry->Name), dllName) != 0 || entry->OriginalFirstThunk == 0)
            continue;
        auto* names = At<IMAGE_THUNK_DATA>(module, entry->OriginalFirstThunk);
        auto* slots = At<void*>(module, entry->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            auto* byName = At<IMAGE_IMPORT_BY_NAME>(module, names->u1.AddressOfData);
            if (lstrcmpA(reinterpret_cast<const char*>(byName->Name), functionName) == 0)
                return slots;
        }
    }
    return nullptr;
}

void* Exchange(void** slot, void* replacement)
{
    DWORD protection = 0;
    // The page that holds the table may be read-only, so it is opened for the write and then given
    // its former protection back.
    if (!VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &protection))
        return nullptr;
    void* old = *slot;
    *slot = replacement;
    VirtualProtect(slot, sizeof(void*), protection, &protection);
    return old;
}

}  // namespace

void* PatchImport(HMODULE module, const char* dllName, const char* functionName, void* replacement)
{
    void** slot = FindSlot(module, dllName, functionName);
    return slot ? Exchange(slot, replacement) : nullptr;
}

ImportPatch::ImportPatch(HMODULE module, const char* dllName, const char* functionName, void* replacement)
    : module_(module),
      dllName_(dllName),
      functionName_(functionName),
      original_(PatchImport(module, dllName, functionName, replacement))
{}

ImportPatch::~ImportPatch()
{
    if (original_)
        PatchImport(module_, dllName_, functionName_, original_);
}
