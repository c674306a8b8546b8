#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "ImportPatch.h"

// Stands between a module and HTML Help's viewer, hhctrl.ocx, by taking the
// module's imports of LoadLibraryExW, GetProcAddress and GetModuleHandleExW:
// it sees which file is loaded and pinned, can refuse the file or its
// HtmlHelpW, and hands out a recorder in place of HtmlHelpW, so that no viewer
// runs (or, on request, the real one behind the recorder). Other calls pass
// through. One route at a time.
//
//     HtmlHelpRoute route(GetModuleHandleW(nullptr));
//     ASSERT_TRUE(route.Applied());
//     ... F1 ...
//     EXPECT_EQ(1u, route.requests.size());
class HtmlHelpRoute {
public:
    struct Load {
        std::wstring path;
        DWORD flags;
    };
    struct Request {
        HWND window;
        std::wstring file;
        UINT command;
        DWORD_PTR data;
    };

    explicit HtmlHelpRoute(HMODULE module);
    ~HtmlHelpRoute();
    HtmlHelpRoute(const HtmlHelpRoute&) = delete;
    HtmlHelpRoute& operator=(const HtmlHelpRoute&) = delete;

    bool Applied() const { return loadLibrary.Applied() && getProcAddress.Applied() && getModuleHandleEx.Applied(); }

    // <system directory>\hhctrl.ocx.
    static std::wstring SystemViewerPath();

    // Arrangements.
    bool failLoad = false;    // hhctrl.ocx cannot be loaded (126)
    bool noEntry = false;     // hhctrl.ocx has no HtmlHelpW (127)
    bool realViewer = false;  // HtmlHelpW is the real one, recorded on the way
    bool failPin = false;     // no module can be pinned (5)
    HWND answer = nullptr;    // what the recorder answers

    // Observations.
    std::vector<Load> loads;            // of a file named hhctrl.ocx, by any path
    std::vector<HMODULE> entryLookups;  // modules asked for HtmlHelpW
    std::vector<Request> requests;      // calls of HtmlHelpW
    HWND realAnswer = nullptr;          // the real HtmlHelpW's last answer
    int pinAttempts = 0;

private:
    static HMODULE WINAPI RoutedLoadLibraryExW(LPCWSTR path, HANDLE file, DWORD flags);
    static FARPROC WINAPI RoutedGetProcAddress(HMODULE module, LPCSTR name);
    static BOOL WINAPI RoutedGetModuleHandleExW(DWORD flags, LPCWSTR name, HMODULE* module);
    static HWND WINAPI RecordingHtmlHelp(HWND window, LPCWSTR file, UINT command, DWORD_PTR data);
    static HWND WINAPI RecordedRealHtmlHelp(HWND window, LPCWSTR file, UINT command, DWORD_PTR data);

    using HtmlHelpFn = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);

    // Calls that come before the route is complete, or after, pass through.
    ImportPatch loadLibrary;
    ImportPatch getProcAddress;
    ImportPatch getModuleHandleEx;
    HtmlHelpFn realHtmlHelp = nullptr;
};
