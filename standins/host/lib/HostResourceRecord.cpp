#include "HostResourceRecord.h"

#include <cwchar>
#include <new>

#include "support/MemBlock.h"

HostResourceRecord::HostResourceRecord(const std::wstring& dllPath)
    : size(sizeof(HostResourceRecord)), path(nullptr), module(nullptr), length(0), block(nullptr)
{
    const unsigned bytes = static_cast<unsigned>((dllPath.size() + 1) * sizeof(wchar_t));
    // The block sits in a locked memory handle, as the module keeps its own copy.
    void* storage = MemObjectAlloc(sizeof(CMemBlock));
    if (!storage)
        return;  // left invalid: the module refuses the record
    block = new (storage) CMemBlock(bytes, MB_ZEROINIT | MB_ALIGN4);
    auto* text = static_cast<wchar_t*>(block->Lock());
    if (!text)
        return;  // left invalid: the module refuses the record
    wmemcpy(text, dllPath.c_str(), dllPath.size() + 1);
    path = text;
    length = static_cast<DWORD>(dllPath.size());
}

HostResourceRecord::~HostResourceRecord()
{
    if (module)
        FreeLibrary(module);
    if (block) {
        block->Unlock();
        block->CMemBlock::~CMemBlock();
        MemObjectFree(block);
    }
}
