// servicesdemo: the scripted run behind scripts/demo (see DEMO_USAGE).
#include <windows.h>

#include <cstdio>

#include "DemoOptions.h"
#include "DemoRun.h"

int wmain(int argc, wchar_t** argv)
{
    const DemoOptions options = ParseDemoOptions(argc, argv);
    if (!options.error.empty()) {
        std::fwprintf(stderr, L"servicesdemo: %ls\n\n%ls", options.error.c_str(), DEMO_USAGE);
        return 1;
    }
    return RunDemo(options);
}
