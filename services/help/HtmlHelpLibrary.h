#pragma once
#include <windows.h>

// HTML Help's viewer, hhctrl.ocx, taken from the system directory when a help
// request needs it. The module does not link it: a system without it still
// loads the module and gets WinHelp.
using HtmlHelpFn = HWND(WINAPI*)(HWND caller, const wchar_t* file, UINT command, DWORD_PTR data);

class CHtmlHelpLibrary final {
public:
    CHtmlHelpLibrary() = default;
    ~CHtmlHelpLibrary();
    CHtmlHelpLibrary(const CHtmlHelpLibrary&) = delete;
    CHtmlHelpLibrary& operator=(const CHtmlHelpLibrary&) = delete;

    // Loads <system directory>\hhctrl.ocx, never one found elsewhere, and
    // finds its HtmlHelpW. False when either is missing (the last error says
    // why).
    bool Load();

    // HtmlHelpW's answer: the help window it opened, or null. Only after Load.
    HWND Show(HWND caller, const wchar_t* file, UINT command, DWORD_PTR data) const;

private:
    HMODULE module = nullptr;
    HtmlHelpFn htmlHelp = nullptr;
};
