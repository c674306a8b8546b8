/*
 * Loads the two test DLLs that the run needs and looks up their exports. MsHost loads the host
 * from the test program's folder, while InstalledRenderer first copies the renderer into the
 * printer driver's folder and loads it from there. Both keep their module loaded until they are
 * destroyed, so the function pointers are valid only during that time.
 */
#include "StandIns.h"

#include <winspool.h>

#include <vector>

std::wstring BesideTestProgram(const wchar_t* fileName)
{
    wchar_t self[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    // The + 1 keeps the separator; without one, npos + 1 is 0 and only fileName remains.
    return path.substr(0, path.find_last_of(L"\\/") + 1) + fileName;
}

MsHost::MsHost() : module(LoadLibraryW(BesideTestProgram(L"mshost.dll").c_str()))
{
    if (!module)
        return;
    init = reinterpret_cast<MsHostInitFn>(GetProcAddress(module, "MsHostInit"));
    runSheet = reinterpret_cast<MsHostRunSheetFn>(GetProcAddress(module, "MsHostRunSheet"));
    deInit = reinterpret_cast<MsHostDeInitFn>(GetProcAddress(module, "MsHostDeInit"));
    report = reinterpret_cast<MsHostGetReportFn>(GetProcAddress(module, "MsHostGetReport"));
    createBlock = reinterpret_cast<MsCreateBlockFn>(GetProcAddress(module, "MsCreateBlock"));
    destroyBlock = reinterpret_cast<MsDestroyBlockFn>(GetProcAddress(module, "MsDestroyBlock"));
    driveBlock = reinterpret_cast<MsDriveBlockFn>(GetProcAddress(module, "MsDriveBlock"));
}

MsHost::~MsHost()
{
    if (module)
        FreeLibrary(module);
}

bool MsHost::Loaded() const
{
    // A single missing export makes the host unusable.
    return init && runSheet && deInit && report && createBlock && destroyBlock && driveBlock;
}

InstalledRenderer::InstalledRenderer(const std::wstring& printerName)
{
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<wchar_t*>(printerName.c_str()), &printer, nullptr)) {
        failure = L"OpenPrinterW failed";
        return;
    }
    DWORD needed = 0;
    // This first call only fetches the buffer size, so its failure is expected.
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed ? needed : 1);
    BOOL got = GetPrinterDriverW(printer, nullptr, 2, info.data(), needed, &needed);
    ClosePrinter(printer);
    const wchar_t* driverPath = got ? reinterpret_cast<DRIVER_INFO_2W*>(info.data())->pDriverPath : nullptr;
    if (!driverPath) {
        failure = L"GetPrinterDriverW level 2 gave no driver path";
        return;
    }
    // pDriverPath points into info, so the path is copied before it is cut down to its folder.
    std::wstring directory(driverPath);
    directory.resize(directory.find_last_of(L'\\'));
    path = directory + L"\\msscp.dll";
    // FALSE lets the copy replace a file from an earlier run.
    if (!CopyFileW(BesideTestProgram(L"msscp.dll").c_str(), path.c_str(), FALSE)) {
        failure = L"copying msscp.dll to " + path + L" failed";
        return;
    }
    // The altered search path makes Windows look for the DLL's own dependencies in its folder.
    module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module)
        report = reinterpret_cast<GetRendererReportFn>(GetProcAddress(module, "GetRendererReport"));
    if (!report)
        failure = L"loading " + path + L" failed";
}

InstalledRenderer::~InstalledRenderer()
{
    // Drops only this object's reference; the copied file stays in the driver's folder.
    if (module)
        FreeLibrary(module);
}
