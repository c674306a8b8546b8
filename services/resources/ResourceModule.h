#pragma once
#include <windows.h>

#include <cstddef>

#include "interface/ResourceRecord.h"

class CMemBlock;

// Access to the driver's resource DLL. The host makes one of these and hands it
// to ServicesInit, so the layout is the host's: fields in this order, the size
// and the length 32-bit, the others pointer-sized (20 bytes on x86, 40 on x64).
// The DLL is loaded on the first request and unloaded when the object dies.
//
// A resource DLL may be damaged, so every reader of its bytes takes the size
// of the resource (SizeofResource) and reads nothing past it: dialog
// templates through IsWholeDialogTemplate before they are shown, canned
// streams through their packet check, page kinds and glyphs through their
// sizes, strings through LoadStringW.
class CResourceModule final {
public:
    explicit CResourceModule(const CResourceModule& source);
    ~CResourceModule();
    CResourceModule& operator=(const CResourceModule&) = delete;

    int IsValid();
    void LoadModule();
    // The locked template, and the size of its resource when asked (0 when
    // there is none).
    const DLGTEMPLATE* LoadDialogTemplate(int id, DWORD* size = nullptr);
    const void* LoadPrinterStream(int id, DWORD* size);
    // The locked bytes of a resource of a numeric type, and their size when asked.
    const void* LoadCustomResource(int id, int type, DWORD* size = nullptr);
    int LoadResString(UINT id, wchar_t* buffer, int capacity);
    // Whether the DLL has a string of its own among the ids first to last,
    // in any language; asks without a trace line for those it lacks, and
    // leaves the last error as it was.
    bool HasStringBetween(UINT first, UINT last);

    DWORD size;
    const wchar_t* path;
    HMODULE module;
    DWORD length;
    CMemBlock* block;

private:
    void Release();
    bool EnsureLoaded();
};

static_assert(HasResourceModuleRecordLayout<CResourceModule>(), "CResourceModule is the host's record");
