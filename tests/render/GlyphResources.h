#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resources/ResourceModule.h"
#include "support/MemBlock.h"

// A CResourceModule for a resource DLL beside the test program, made the way
// a page makes its own: copied from a host-style record whose path lives in a
// locked block.
class GlyphResources {
public:
    explicit GlyphResources(const std::wstring& dllName);
    ~GlyphResources();
    GlyphResources(const GlyphResources&) = delete;
    GlyphResources& operator=(const GlyphResources&) = delete;

    CResourceModule* Module() { return module.get(); }
    // The bytes of a type-296 resource, straight from the DLL.
    std::vector<uint8_t> Image(int id);

private:
    struct HostRecord {
        DWORD size;
        const wchar_t* path;
        HMODULE module;
        DWORD length;
        CMemBlock* block;
    };

    CMemBlock block;
    HostRecord record = {};
    std::unique_ptr<CResourceModule> module;
};

// The full path of a file beside the test program.
std::wstring BesideTestProgram(const std::wstring& name);
