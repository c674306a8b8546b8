// Shows one dialog of the driver's resource DLL the way the Services module
// would, so that a script can photograph it: the template comes from
// svcres.dll, the instance is services.dll (whose pictures and icon the
// dialog names), and the pictures are drawn at their controls' size by the
// module's own code. The page template is shown inside a real property sheet.
//
// Usage: gallery.exe DIALOG-ID READY-FILE
//        gallery.exe message NAME en|de READY-FILE   (see MessageGallery.h)
//        gallery.exe --messages                       (the names, one a line)
//        gallery.exe --help
// Once the dialog is drawn, READY-FILE receives "width height left top" of
// the window on the screen, then one line "picture ID W H CW CH" per picture
// (the bitmap's size and its control's client size) and one line "layout ..."
// per fault of the layout that LayoutProblems finds. The program ends when
// READY-FILE.done appears (or after a minute).
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "MessageGallery.h"
#include "ProgramOutput.h"
#include "ReadyFile.h"
#include "resources/PictureTemplate.h"
#include "resources/ResourceIds.h"
#include "tasks/TaskPictures.h"

namespace {

constexpr int kLeft = 16;
constexpr int kTop = 16;
constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollMs = 100;
constexpr int kGiveUpPolls = 600;

INT_PTR CALLBACK ShownDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

INT_PTR CALLBACK TaskDialogShownProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG)
        FitTaskPictures(dialog);
    else if (message == WM_DESTROY)
        ReleaseTaskPictures(dialog);
    return message == WM_INITDIALOG;
}

HWND ShowPropertySheet(HINSTANCE instance, const DLGTEMPLATE* page)
{
    PROPSHEETPAGEW sheetPage = {};
    sheetPage.dwSize = sizeof(sheetPage);
    sheetPage.dwFlags = PSP_DLGINDIRECT;
    sheetPage.hInstance = instance;
    sheetPage.pResource = page;
    sheetPage.pfnDlgProc = ShownDialogProc;

    PROPSHEETHEADERW header = {};
    header.dwSize = sizeof(header);
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS | PSH_NOAPPLYNOW | PSH_PROPTITLE;
    header.hInstance = instance;
    header.pszCaption = L"Virtual Inkjet";
    header.nPages = 1;
    header.ppsp = &sheetPage;
    return reinterpret_cast<HWND>(PropertySheetW(&header));
}

int Fail(const char* what, DWORD error)
{
    fprintf(stderr, "gallery: %s (error %lu)\n", what, error);
    return 1;
}

const wchar_t USAGE[] = L"Usage: gallery.exe DIALOG-ID READY-FILE\n"
                        L"       gallery.exe message NAME en|de READY-FILE\n"
                        L"       gallery.exe --messages\n"
                        L"Shows one dialog of svcres.dll, or one message box of the module, for scripts/gallery\n"
                        L"to photograph; --messages lists the message boxes' names.\n";

}  // namespace

static int Run(int argc, wchar_t** argv)
{
    if (argc == 2 && std::wstring(argv[1]) == L"--messages") {
        for (const wchar_t* name : ModuleMessageNames())
            WriteOutput(std::wstring(name) + L"\n");
        return 0;
    }
    if (argc == 2 && (std::wstring(argv[1]) == L"--help" || std::wstring(argv[1]) == L"-h")) {
        WriteOutput(USAGE);
        return 0;
    }
    if (argc == 5 && std::wstring(argv[1]) == L"message")
        return ShowModuleMessage(argv[2], argv[3], argv[4]);
    if (argc != 3) {
        WriteErrorOutput(USAGE);
        return 1;
    }
    const int id = _wtoi(argv[1]);
    const std::wstring ready = argv[2];

    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    HMODULE services = LoadLibraryW(BesideProgram(L"services.dll").c_str());
    if (!services)
        return Fail("services.dll cannot be loaded", GetLastError());
    HMODULE resources = LoadLibraryExW(BesideProgram(L"svcres.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!resources)
        return Fail("svcres.dll cannot be loaded", GetLastError());
    HRSRC found = FindResourceW(resources, MAKEINTRESOURCEW(id), RT_DIALOG);
    const auto* dialog =
        found ? static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(resources, found))) : nullptr;
    if (!dialog)
        return Fail("no such dialog in svcres.dll", GetLastError());

    const CPictureTemplate shown(dialog, SizeofResource(resources, found));
    HWND window = id == IDD_SERVICES
                      ? ShowPropertySheet(services, dialog)
                      : CreateDialogIndirectParamW(services, shown.Get(), nullptr, TaskDialogShownProc, 0);
    if (!window)
        return Fail("the dialog cannot be created", GetLastError());
    SetWindowPos(window, HWND_TOP, kLeft, kTop, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    SetForegroundWindow(window);
    UpdateWindow(window);

    // The first polls only let the dialog paint; then the script is told.
    SetTimer(nullptr, kPollTimer, kPollMs, nullptr);
    int polls = 0;
    bool announced = false;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER && message.hwnd == nullptr) {
            ++polls;
            if (!announced && polls >= 5)
                announced = WriteReady(ready, window);
            if (GetFileAttributesW((ready + L".done").c_str()) != INVALID_FILE_ATTRIBUTES || polls > kGiveUpPolls)
                break;
            continue;
        }
        if (!IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    DestroyWindow(window);
    FreeLibrary(resources);
    FreeLibrary(services);
    return announced ? 0 : Fail("the dialog was never announced", GetLastError());
}

// A narrow main that reads the wide command line itself: the mingw-w64
// run-time of the ARM64 build (Zig 0.11) has no wide entry point (-municode).
int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return Fail("the command line cannot be read", GetLastError());
    const int status = Run(argc, argv);
    LocalFree(argv);
    return status;
}
