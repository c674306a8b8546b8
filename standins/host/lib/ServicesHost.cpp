/*
 * Loads a Services module, gets a page from it, shows the page in a property sheet and gives it
 * back. Run takes the steps in the order Load, Init, ShowSheet, since each uses pointers the one
 * before it stored, and turns the step that failed into status 2, 3 or 4 with the reason in
 * problem. The page can go back from the sheet's release callback, a failure path or the
 * destructor; the released flag lets just one of them through for each Init.
 */
#include "ServicesHost.h"

#include <commctrl.h>
#include <prsht.h>

#include <cstddef>

#include "LoadProblems.h"

// The common controls copy a page record of dwSize bytes, so the host's own
// data travels after the standard part and comes back to the page callback.
struct ServicesHost::SheetPage {
    // Must stay first: the sheet is given the address of this member, and PageCallback casts it
    // back to SheetPage.
    PROPSHEETPAGEW page;
    ServicesHost* host;
};

namespace {

std::wstring PrinterOrDefault(const std::wstring& name)
{
    return name.empty() ? DefaultPrinterName() : name;
}

std::wstring Describe(const std::wstring& what, DWORD error)
{
    return what + L": " + DescribeError(error);
}

}  // namespace

ServicesHost::ServicesHost(const ServicesHostOptions& hostOptions)
    : options(hostOptions),
      resources(hostOptions.resourcePath),
      params(PrinterOrDefault(hostOptions.printerName), hostOptions.hostObject),
      module(nullptr),
      init(nullptr),
      proxy(nullptr),
      deInit(nullptr),
      initResult(FALSE),
      initError(0),
      instance(nullptr),
      dialogProc(nullptr),
      page(nullptr),
      dialogTemplate(nullptr),
      released(false),
      deInitResult(FALSE)
{
    const std::pair<const char*, const std::string*> answers[] = {
        {"PSHelpFile", &options.helpFile},
        {"ScpDllName", &options.scpDll},
        {"ScpDatDllName", &options.scpData},
    };
    // An empty option is left out of the settings, so a request for it is answered with
    // ERROR_NOT_FOUND rather than with an empty value.
    for (const auto& answer : answers) {
        if (!answer.second->empty())
            settings.Set(answer.first, *answer.second);
    }
}

ServicesHost::~ServicesHost()
{
    // Comes before FreeLibrary because deInit is code inside the module.
    DeInit();
    if (module)
        FreeLibrary(module);
}

bool ServicesHost::Load()
{
    if (module)
        return true;
    module = LoadLibraryW(options.modulePath.c_str());
    if (!module) {
        // Saved because making the message calls other system functions; it is set again below for
        // the caller.
        const DWORD error = GetLastError();
        problem = L"cannot load the Services module " + options.modulePath + L": " +
                  DescribeLoadFailure(options.modulePath, error);
        SetLastError(error);
        return false;
    }
    init = reinterpret_cast<ServicesInitFn>(GetProcAddress(module, "ServicesInit"));
    proxy = reinterpret_cast<ServicesProxyFn>(GetProcAddress(module, "ServicesProxy"));
    deInit = reinterpret_cast<ServicesDeInitFn>(GetProcAddress(module, "ServicesDeInit"));
    // All three are needed. On failure the pointers are cleared too, so that Init refuses to run
    // and a later Load starts afresh.
    if (!init || !proxy || !deInit) {
        problem = options.modulePath + L" is not a Services module: it lacks ServicesInit, ServicesProxy or "
                                       L"ServicesDeInit";
        FreeLibrary(module);
        module = nullptr;
        init = nullptr;
        proxy = nullptr;
        deInit = nullptr;
        SetLastError(ERROR_PROC_NOT_FOUND);
        return false;
    }
    return true;
}

BOOL ServicesHost::Init()
{
    if (!init) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    initResult = init(resources.AsResourceModule(), params.Get(), settings.Interface(), &instance, &dialogProc, &page,
                      &dialogTemplate);
    // Taken before anything else can change the last error.
    initError = initResult ? ERROR_SUCCESS : GetLastError();
    // A new Init may have handed out a new page, so DeInit is allowed to run again.
    released = false;
    if (!initResult) {
        // The module answers with an error number only; the host looks at its
        // resource DLL itself to say which file is at fault.
        problem = ResourceDllProblem(options.resourcePath);
        if (problem.empty())
            problem = Describe(L"ServicesInit failed", initError);
        // The look at the resource DLL may have changed the last error, so the module's own is put
        // back.
        SetLastError(initError);
    }
    return initResult;
}

INT_PTR ServicesHost::ShowSheet(HWND owner)
{
    if (!page) {
        problem = L"no page to show";
        return -1;
    }
    if (!dialogTemplate) {
        // A page without its template cannot be shown; it goes back at once.
        problem = L"the resource DLL has no Services page template";
        DeInit();
        return -1;
    }

    SheetPage sheetPage = {};
    sheetPage.page.dwSize = sizeof(SheetPage);
    // PSP_DLGINDIRECT makes the sheet read pResource as a template in memory instead of a resource
    // name; PSP_USECALLBACK turns pfnCallback on.
    sheetPage.page.dwFlags = PSP_DLGINDIRECT | PSP_USECALLBACK;
    sheetPage.page.hInstance = instance;
    sheetPage.page.pResource = dialogTemplate;
    sheetPage.page.pfnDlgProc = dialogProc;
    // Reaches the dialog procedure inside the page record that WM_INITDIALOG passes in its lParam.
    sheetPage.page.lParam = reinterpret_cast<LPARAM>(page);
    sheetPage.page.pfnCallback = &ServicesHost::PageCallback;
    sheetPage.host = this;

    // A named variable, because the header keeps only a pointer to the text while the sheet is
    // open.
    const std::wstring caption = SheetCaption();
    PROPSHEETHEADERW header = {};
    header.dwSize = sizeof(header);
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    header.hwndParent = owner;
    header.hInstance = instance;
    header.pszCaption = caption.c_str();
    header.nPages = 1;
    header.ppsp = &sheetPage.page;

    const INT_PTR result = PropertySheetW(&header);
    // The message is made before DeInit can change the last error. If the release callback has
    // already run, this DeInit does nothing.
    if (result == -1) {
        problem = Describe(L"PropertySheetW failed", GetLastError());
        DeInit();
    }
    return result;
}

BOOL ServicesHost::DeInit()
{
    if (!page || released || !deInit)
        return FALSE;
    // Set before the call, so that a DeInit arriving while deInit runs returns FALSE instead of
    // giving the page back twice.
    released = true;
    deInitResult = deInit(page);
    return deInitResult;
}

int ServicesHost::Prepare()
{
    if (!Load())
        return 2;
    // A failed Init may still have stored a page, which then goes back; without one DeInit returns
    // at once.
    if (!Init()) {
        DeInit();
        return 3;
    }
    return 0;
}

int ServicesHost::Run(HWND owner)
{
    const int status = Prepare();
    if (status != 0)
        return status;
    // Only -1 is a failure; a sheet closed with Cancel returns 0 and counts as shown.
    if (ShowSheet(owner) == -1)
        return 4;
    return 0;
}

std::wstring ServicesHost::SheetCaption() const
{
    return params.PrinterName() + L" Properties";
}

UINT CALLBACK ServicesHost::PageCallback(HWND, UINT message, PROPSHEETPAGEW* sheetPage)
{
    // The size shows that the record is long enough to hold the host pointer before that is read.
    if (message == PSPCB_RELEASE && sheetPage && sheetPage->dwSize >= sizeof(SheetPage)) {
        ServicesHost* host = reinterpret_cast<SheetPage*>(sheetPage)->host;
        host->DeInit();
    }
    return 1;  // PSPCB_CREATE: let the page be created; ignored otherwise
}
