#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "HostPrinterParams.h"
#include "HostResourceRecord.h"
#include "HostSettings.h"
#include "page/HostServicesPage.h"

// A host page made from the host stand-in's records for the virtual printer,
// with the driver settings naming the reference renderer. Tests change the
// settings before the first job, or make a page for another printer.
class RenderPage {
public:
    explicit RenderPage(const std::wstring& resourceDll = L"svcres.dll", const std::wstring& printer = L"");
    ~RenderPage();
    RenderPage(const RenderPage&) = delete;
    RenderPage& operator=(const RenderPage&) = delete;

    CHostServicesPage* operator->() { return page; }
    CHostServicesPage* Get() { return page; }

    HostSettings settings;

private:
    HostResourceRecord resources;
    HostPrinterParams params;
    CHostServicesPage* page;
};

// The printer handle of the virtual printer, opened for use, closed at the end.
class OpenedPrinter {
public:
    OpenedPrinter();
    ~OpenedPrinter();
    OpenedPrinter(const OpenedPrinter&) = delete;
    OpenedPrinter& operator=(const OpenedPrinter&) = delete;
    HANDLE Get() const { return handle; }

private:
    HANDLE handle = nullptr;
};
