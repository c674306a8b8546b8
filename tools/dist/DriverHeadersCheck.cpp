// A driver's user-interface module as it compiles against the headers the
// package ships (dist/include) and nothing else of the module: the records
// it hands ServicesInit, the settings interface it implements and the
// exports it calls.
#include <windows.h>

#include "entry/Exports.h"
#include "interface/HostRecords.h"
#include "interface/ResourceRecord.h"

// The driver's own class of the resource module record.
struct DriverResourceRecord {
    DWORD size;
    const wchar_t* path;
    HMODULE module;
    DWORD length;
    void* block;
};
static_assert(HasResourceModuleRecordLayout<DriverResourceRecord>(), "the driver's record is the host's layout");

namespace {

LONG __stdcall GetDriverSetting(IHostDriverSettings*, ULONG_PTR, const char*, void*, DWORD, DWORD*, DWORD*)
{
    return ERROR_FILE_NOT_FOUND;
}

}  // namespace

// The exports as a driver resolves them with GetProcAddress.
BOOL DriverOpensThePage(decltype(&ServicesInit) init, DriverResourceRecord* resources, HostPageParams* params,
                        IHostDriverSettingsVtbl* table)
{
    table->GetDriverSetting = &GetDriverSetting;
    IHostDriverSettings settings = {table};
    HINSTANCE instance = nullptr;
    DLGPROC proc = nullptr;
    CServicesPage* page = nullptr;
    const DLGTEMPLATE* dialog = nullptr;
    return init(reinterpret_cast<CResourceModule*>(resources), params, &settings, &instance, &proc, &page, &dialog);
}
