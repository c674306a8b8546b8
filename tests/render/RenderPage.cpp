/*
 * Assembles a page from test records, defaulting to the virtual printer, and destroys it again; a
 * separate holder opens and closes that printer's handle.
 */
#include "RenderPage.h"

#include <winspool.h>

#include "PrintedJobs.h"
#include "ProgramFolder.h"

RenderPage::RenderPage(const std::wstring& resourceDll, const std::wstring& printer)
    : resources(FileBesideProgram(resourceDll)), params(printer.empty() ? VirtualPrinterName() : printer)
{
    settings.Set("ScpDllName", "refscp");
    settings.Set("ScpDatDllName", "refscpdat");
    page = new CHostServicesPage(resources.AsResourceModule(), params.Get(), settings.Interface(), nullptr, 1, 0);
}

RenderPage::~RenderPage()
{
    page->DeletingDestructor(1);
}

OpenedPrinter::OpenedPrinter()
{
    OpenPrinterW(const_cast<wchar_t*>(VirtualPrinterName().c_str()), &handle, nullptr);
}

OpenedPrinter::~OpenedPrinter()
{
    // OpenPrinterW can fail and leave the handle null; then there is nothing to close.
    if (handle)
        ClosePrinter(handle);
}
