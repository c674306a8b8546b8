/*
 * Opens a resource DLL beside the test program through a CResourceModule and reads raw resources
 * from it. The constructor writes the full path into a locked block, describes it in a host-style
 * record and copies the module from that; the destructor drops the module before it unlocks the
 * block.
 */
#include "GlyphResources.h"

#include <cwchar>

#include "resources/ResourceIds.h"

std::wstring BesideTestProgram(const std::wstring& name)
{
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring directory(path, length);
    // The + 1 keeps the backslash, so name can follow directly.
    return directory.substr(0, directory.find_last_of(L'\\') + 1) + name;
}

GlyphResources::GlyphResources(const std::wstring& dllName)
{
    std::wstring path = BesideTestProgram(dllName);
    block.Alloc(static_cast<unsigned>((path.size() + 1) * sizeof(wchar_t)), MB_ZEROINIT | MB_ALIGN4);
    wchar_t* text = static_cast<wchar_t*>(block.Lock());
    wcscpy(text, path.c_str());
    record = {sizeof(HostRecord), text, nullptr, static_cast<DWORD>(path.size()), &block};
    // The host's record has the module's layout; the module only reads it.
    void* host = &record;
    module.reset(new CResourceModule(*static_cast<CResourceModule*>(host)));
}

GlyphResources::~GlyphResources()
{
    module.reset();
    block.Unlock();
}

std::vector<uint8_t> GlyphResources::Image(int id)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(module->LoadCustomResource(id, RT_SERVICES_DATA));
    // The loaded pointer carries no length, so the resource is looked up again for its size.
    HRSRC found = FindResourceExW(module->module, MAKEINTRESOURCEW(RT_SERVICES_DATA), MAKEINTRESOURCEW(id), 0);
    if (!bytes || !found)
        return {};
    return std::vector<uint8_t>(bytes, bytes + SizeofResource(module->module, found));
}
