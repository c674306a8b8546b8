#include "resources/ResourceModule.h"

#include <cwchar>
#include <new>

#include "resources/ResourceIds.h"
#include "support/ExceptSetLastErr.h"
#include "support/MemBlock.h"
#include "support/Trace.h"

namespace {

// The record's own size, which the copy constructor stores in its first field.
constexpr DWORD kRecordSize = sizeof(CResourceModule);
constexpr unsigned kPathBlockFlags = MB_ZEROINIT | MB_ALIGN4;
// A path longer than this cannot be probed without the byte count overflowing.
constexpr DWORD kMaxPathChars = 0x3FFFFFFE;
constexpr int kBlockSlots = 10;

// The path of a record that the host (or a caller) filled: probed before any
// character is read, the terminator included, so a bad pointer or a missing
// terminator makes the record invalid instead of faulting.
bool PathMatchesLength(const wchar_t* path, DWORD length)
{
    if (!path || length > kMaxPathChars)
        return false;
    if (IsBadReadPtr(path, (static_cast<UINT_PTR>(length) + 1) * sizeof(wchar_t)))
        return false;
    return wcsnlen(path, static_cast<size_t>(length) + 1) == length;
}

// The block is reached through its table of operations, which may belong to
// the host: both the object and the table are probed before the call.
bool BlockIsUsable(CMemBlock* block)
{
    if (!block || IsBadReadPtr(block, sizeof(CMemBlock)))
        return false;
    const void* table = *reinterpret_cast<void* const*>(block);
    return table && !IsBadReadPtr(table, kBlockSlots * sizeof(void*));
}

const wchar_t* TypeName(const wchar_t* type)
{
    if (type == RT_DIALOG)
        return L"dialog";
    if (type == MAKEINTRESOURCEW(RT_PRINTER_STREAM))
        return L"printer stream";
    if (type == MAKEINTRESOURCEW(RT_SERVICES_DATA))
        return L"data resource";
    return L"resource";
}

const void* LockedResource(HMODULE module, const wchar_t* type, int id, DWORD* size)
{
    HRSRC found = FindResourceExW(module, type, MAKEINTRESOURCEW(static_cast<WORD>(id)),
                                  MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    if (!found) {
        Trace(L"the resource DLL has no %ls %d: error %lu", TypeName(type), id, GetLastError());
        return nullptr;
    }
    if (size)
        *size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    return loaded ? LockResource(loaded) : nullptr;
}

// The file's name without its folders: where the driver lies on the user's
// machine stays out of the trace.
const wchar_t* FileNamePart(const wchar_t* path)
{
    const wchar_t* name = path;
    for (const wchar_t* at = path; *at; ++at) {
        if (*at == L'\\' || *at == L'/' || *at == L':')
            name = at + 1;
    }
    return name;
}

}  // namespace

CResourceModule::CResourceModule(const CResourceModule& source)
    : size(kRecordSize), path(nullptr), module(nullptr), length(0), block(nullptr)
{
    CLastErrorOnFailure lastError;
    try {
        if (source.length == 0 || !source.path || !PathMatchesLength(source.path, source.length))
            return;

        void* storage = MemObjectAlloc(sizeof(CMemBlock));
        if (!storage)
            RaiseLastError(ERROR_NOT_ENOUGH_MEMORY);
        block = new (storage) CMemBlock((source.length + 1) * sizeof(wchar_t), kPathBlockFlags);

        auto* copy = static_cast<wchar_t*>(block->Lock());
        if (copy) {
            wcscpy(copy, source.path);
            path = copy;
            length = source.length;
        }
    } catch (...) {
        // The object stays empty; the caller finds the cause in the last error.
        Release();
        lastError.Caught();
    }
}

CResourceModule::~CResourceModule()
{
    Release();
}

// Out of line on purpose: inlined into the destructor, the compiler would drop
// the clearing of the fields as stores into an object whose life ends, and a
// second destruction would then release the path block again.
__attribute__((noinline)) void CResourceModule::Release()
{
    try {
        if (module) {
            HMODULE loaded = module;
            module = nullptr;
            FreeLibrary(loaded);
        }
        if (block) {
            CMemBlock* owned = block;
            block = nullptr;
            owned->Unlock();
            owned->Free();
            owned->CMemBlock::~CMemBlock();
            MemObjectFree(owned);
        }
    } catch (...) {
    }
    path = nullptr;
    module = nullptr;
    length = 0;
    block = nullptr;
}

int CResourceModule::IsValid()
{
    CLastErrorOnFailure lastError;
    try {
        if (!BlockIsUsable(block) || !(block->IsValid() & 1))
            return 0;
        return PathMatchesLength(path, length) ? 1 : 0;
    } catch (...) {
        lastError.Caught();
        return 0;
    }
}

void CResourceModule::LoadModule()
{
    try {
        if (!IsValid())
            return;
        if (module) {
            HMODULE loaded = module;
            module = nullptr;
            FreeLibrary(loaded);
        }
        module = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!module)
            Trace(L"cannot load the resource DLL \"%ls\": error %lu", FileNamePart(path), GetLastError());
    } catch (...) {
    }
}

bool CResourceModule::EnsureLoaded()
{
    if (!IsValid())
        return false;
    if (!module)
        LoadModule();
    return module != nullptr;
}

const DLGTEMPLATE* CResourceModule::LoadDialogTemplate(int id, DWORD* outSize)
{
    CLastErrorOnFailure lastError;
    try {
        if (outSize)
            *outSize = 0;
        if (!EnsureLoaded())
            return nullptr;
        DWORD found = 0;
        const void* data = LockedResource(module, RT_DIALOG, id, &found);
        if (outSize)
            *outSize = data ? found : 0;
        return static_cast<const DLGTEMPLATE*>(data);
    } catch (...) {
        lastError.Caught();
        return nullptr;
    }
}

const void* CResourceModule::LoadPrinterStream(int id, DWORD* outSize)
{
    CLastErrorOnFailure lastError;
    try {
        if (!IsValid())
            return nullptr;
        if (outSize)
            *outSize = 0;
        if (!EnsureLoaded())
            return nullptr;
        DWORD found = 0;
        const void* data = LockedResource(module, MAKEINTRESOURCEW(RT_PRINTER_STREAM), id, &found);
        if (outSize)
            *outSize = data ? found : 0;
        return data;
    } catch (...) {
        lastError.Caught();
        return nullptr;
    }
}

const void* CResourceModule::LoadCustomResource(int id, int type, DWORD* outSize)
{
    CLastErrorOnFailure lastError;
    try {
        if (outSize)
            *outSize = 0;
        if (!EnsureLoaded())
            return nullptr;
        DWORD found = 0;
        const void* data = LockedResource(module, MAKEINTRESOURCEW(static_cast<WORD>(type)), id, &found);
        if (outSize)
            *outSize = data ? found : 0;
        return data;
    } catch (...) {
        lastError.Caught();
        return nullptr;
    }
}

int CResourceModule::LoadResString(UINT id, wchar_t* buffer, int capacity)
{
    CLastErrorOnFailure lastError;
    try {
        if (!IsValid() || capacity <= 0 || !buffer ||
            IsBadWritePtr(buffer, static_cast<UINT_PTR>(capacity) * sizeof(wchar_t)))
            return 0;
        if (!EnsureLoaded())
            return 0;
        // LoadStringW given a size of 0 would store a pointer to the resource
        // in the buffer instead of copying, so a one-character buffer only
        // ever receives the terminator.
        int count = 0;
        if (capacity > 1)
            count = LoadStringW(module, id, buffer, capacity - 1);
        if (count == 0)
            Trace(L"the resource DLL has no string %u", id);
        buffer[count] = L'\0';
        return count;
    } catch (...) {
        lastError.Caught();
        return 0;
    }
}

bool CResourceModule::HasStringBetween(UINT first, UINT last)
{
    // A look, not a step that failed: the strings it lacks leave no last error.
    const DWORD error = GetLastError();
    bool found = false;
    try {
        if (EnsureLoaded()) {
            // Two characters of room: a string that is there copies at least one.
            wchar_t probe[2];
            for (UINT id = first; id <= last && !found; ++id)
                found = LoadStringW(module, id, probe, 2) > 0;
        }
    } catch (...) {
        found = false;
    }
    SetLastError(error);
    return found;
}
