// serviceshost: opens a printer's Services page the way the driver's user
// interface does. See HOST_USAGE for the command line.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "HostCommandLine.h"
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

}  // namespace

int main()
{
    const HostCommandLine line = ParseHostCommandLine(Arguments());
    if (line.showUsage) {
        std::fputws(HOST_USAGE, stdout);
        return 0;
    }
    if (!line.error.empty()) {
        std::fwprintf(stderr, L"serviceshost: %ls\n\n%ls", line.error.c_str(), HOST_USAGE);
        return 1;
    }
    ServicesHost host(line.options);
    if (host.Params().PrinterName().empty()) {
        std::fputws(L"serviceshost: there is no default printer; name one with --printer\n", stderr);
        return 1;
    }
    const int status = host.Run();
    if (status != 0)
        std::fwprintf(stderr, L"serviceshost: %ls\n", host.Problem().c_str());
    return status;
}
