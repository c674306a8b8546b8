#pragma once
#include <windows.h>

#include <string>

#include "MsAbiReports.h"

// The Microsoft-built stand-ins as the test program reaches them: files beside
// the test program, their exports by plain name, and the renderer installed
// where the module looks for it.

// Full path of a file in the test program's own folder.
std::wstring BesideTestProgram(const wchar_t* fileName);

// mshost.dll, loaded for the life of the object, with its exports.
class MsHost {
public:
    MsHost();
    ~MsHost();
    MsHost(const MsHost&) = delete;
    MsHost& operator=(const MsHost&) = delete;

    bool Loaded() const;

    HMODULE module = nullptr;
    MsHostInitFn init = nullptr;
    MsHostRunSheetFn runSheet = nullptr;
    MsHostDeInitFn deInit = nullptr;
    MsHostGetReportFn report = nullptr;
    MsCreateBlockFn createBlock = nullptr;
    MsDestroyBlockFn destroyBlock = nullptr;
    MsDriveBlockFn driveBlock = nullptr;
};

// Copies msscp.dll into the printer's driver directory (where the module loads
// renderers from) and loads it from there, so that the test shares the very
// module instance the module will use and can read its report afterwards.
class InstalledRenderer {
public:
    explicit InstalledRenderer(const std::wstring& printerName);
    ~InstalledRenderer();
    InstalledRenderer(const InstalledRenderer&) = delete;
    InstalledRenderer& operator=(const InstalledRenderer&) = delete;

    bool Loaded() const { return report != nullptr; }

    std::wstring path;     // where it was installed, empty on failure
    std::wstring failure;  // what went wrong, for the test's message
    HMODULE module = nullptr;
    GetRendererReportFn report = nullptr;
};
