// servicesdemo: the scripted run behind scripts/demo (see DEMO_USAGE).
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "DemoOptions.h"
#include "DemoRun.h"
#include "ProgramOutput.h"

// A narrow main that reads the wide command line itself: the mingw-w64
// run-time of the ARM64 build (Zig 0.11) has no wide entry point (-municode).
int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) {
        WriteErrorOutput(L"servicesdemo: cannot read the command line (error " + std::to_wstring(GetLastError()) +
                         L")\n");
        return 1;
    }
    const DemoOptions options = ParseDemoOptions(argc, argv);
    LocalFree(argv);
    if (options.showUsage) {
        WriteOutput(DEMO_USAGE);
        return 0;
    }
    if (!options.error.empty()) {
        WriteErrorOutput(L"servicesdemo: " + options.error + L"\n\n" + DEMO_USAGE);
        return 1;
    }
    return RunDemo(options);
}
