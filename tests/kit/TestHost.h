#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "HostPrinterParams.h"
#include "HostResourceRecord.h"
#include "HostSettings.h"
#include "ServicesHost.h"

class CResourceModule;

// The printer that scripts/prepare-prefix installs as the default printer.
extern const wchar_t VIRTUAL_PRINTER[];

// Host options for tests: services.dll and the resource DLL beside the test
// program, the virtual printer, the host's usual settings.
ServicesHostOptions TestHostOptions(const std::wstring& resourceDll = L"svcres.dll");

// The three records a host hands ServicesInit (or a page constructor), made
// the host's way for tests that drive the page classes directly.
struct TestHostRecords {
    explicit TestHostRecords(const std::wstring& resourceDll = L"svcres.dll",
                             const std::wstring& printer = VIRTUAL_PRINTER);

    CResourceModule* Resources() { return resources.AsResourceModule(); }
    HostPageParams* Params() { return params.Get(); }
    IHostDriverSettings* Settings() { return settings.Interface(); }

    HostResourceRecord resources;
    HostPrinterParams params;
    HostSettings settings;  // PSHelpFile svchelp, ScpDllName refscp, ScpDatDllName refscpdat
};

// A thread for user-interface code (the host's sheet, a modal flow) that a
// ScriptedUser watches. It is made suspended, so that the user can hook it and
// the script can be declared before anything opens; Start lets it run.
class UiThread {
public:
    explicit UiThread(std::function<void()> body);
    // Waits for the body to end (Join); one that does not end fails the test
    // and is terminated, since it uses objects of the test.
    ~UiThread();
    UiThread(const UiThread&) = delete;
    UiThread& operator=(const UiThread&) = delete;

    DWORD Id() const { return id; }
    void Start();
    // True when the body has ended within the time.
    bool Join(DWORD timeoutMs = 30000);

private:
    static DWORD WINAPI Main(void* self);

    std::function<void()> body;
    HANDLE thread;
    DWORD id;
    bool started;
};
