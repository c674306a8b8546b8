// A driver's user-interface module as it compiles against the headers the
// package ships (dist/include) and nothing else of the module: the records
// it hands ServicesInit, the settings interface it implements and the
// exports it calls.
#include <windows.h>

#include "entry/Exports.h"
#include "interface/HostRecords.h"
#include "interface/ResourceRecord.h"

namespace {

LONG __stdcall GetDriverSetting(IHostDriverSettings*, ULONG_PTR, const char*, void*, DWORD, DWORD*, DWORD*)
{
    return ERROR_FILE_NOT_FOUND;
}

// The exports as a driver resolves them with GetProcAddress.
using ServicesInitProc = decltype(&ServicesInit);
using ServicesProxyProc = decltype(&ServicesProxy);
using ServicesDeInitProc = decltype(&ServicesDeInit);

}  // namespace

BOOL DriverOpensThePage(ServicesInitProc init, ResourceModuleRecord* resources, HostPageParams* params,
                        const IHostDriverSettingsVtbl* table, ServicesProxyProc, ServicesDeInitProc)
{
    IHostDriverSettings settings = {table};
    HINSTANCE instance = nullptr;
    DLGPROC proc = nullptr;
    CServicesPage* page = nullptr;
    const DLGTEMPLATE* dialog = nullptr;
    static_assert(sizeof(&GetDriverSetting) == sizeof(table->GetDriverSetting), "slot 3 is a plain pointer");
    return init(reinterpret_cast<CResourceModule*>(resources), params, &settings, &instance, &proc, &page, &dialog);
}
