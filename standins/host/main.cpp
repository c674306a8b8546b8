// serviceshost: opens a printer's Services page the way the driver's user
// interface does. See HOST_USAGE for the command line.
#include <windows.h>
#include <shellapi.h>
#include <winspool.h>

#include <memory>
#include <string>
#include <vector>

#include "DisplayCheck.h"
#include "HostCommandLine.h"
#include "LoadProblems.h"
#include "ProgramOutput.h"
#include "ServicesHost.h"

namespace {

std::vector<std::wstring> Arguments()
{
    std::vector<std::wstring> arguments;
    int count = 0;
    wchar_t** list = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!list)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.emplace_back(list[i]);
    LocalFree(list);
    return arguments;
}

// 0 when the printer can be opened, else the error: a printer that does not
// exist would only show when the page first prints.
DWORD PrinterOpenError(const std::wstring& name)
{
    HANDLE opened = nullptr;
    if (!OpenPrinterW(const_cast<wchar_t*>(name.c_str()), &opened, nullptr))
        return GetLastError();
    const std::unique_ptr<void, decltype(&ClosePrinter)> printer(opened, &ClosePrinter);
    return ERROR_SUCCESS;
}

int Fail(const std::wstring& problem, int status)
{
    WriteErrorOutput(L"serviceshost: " + problem + L"\n");
    return status;
}

}  // namespace

int main()
{
    const HostCommandLine line = ParseHostCommandLine(Arguments());
    if (line.showUsage) {
        WriteOutput(HOST_USAGE);
        return 0;
    }
    if (!line.error.empty()) {
        WriteErrorOutput(L"serviceshost: " + line.error + L"\n\n" + HOST_USAGE);
        return 1;
    }
    ServicesHost host(line.options);
    const std::wstring& printer = host.Params().PrinterName();
    if (printer.empty())
        return Fail(L"there is no default printer; name one with --printer", 1);
    if (const DWORD error = PrinterOpenError(printer))
        return Fail(L"cannot open the printer \"" + printer + L"\": " + DescribeError(error), 1);
    const int status = host.Prepare();
    if (status != 0)
        return Fail(host.Problem(), status);
    // Asked once the files have been checked, so that their faults show even without a display.
    std::wstring noDisplay;
    if (!CanShowWindows(noDisplay)) {
        host.DeInit();
        return Fail(noDisplay, 4);
    }
    if (host.ShowSheet() == -1)
        return Fail(host.Problem(), 4);
    return 0;
}
