#include "StoredStream.h"

#include "ProgramFolder.h"
#include "resources/ResourceIds.h"

std::vector<uint8_t> StoredStream(const wchar_t* dll, int id)
{
    HMODULE module = LoadLibraryExW(FileBesideProgram(dll).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    std::vector<uint8_t> bytes;
    HRSRC found = module ? FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(RT_PRINTER_STREAM)) : nullptr;
    if (found) {
        const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
        bytes.assign(data, data + SizeofResource(module, found));
    }
    if (module)
        FreeLibrary(module);
    return bytes;
}
