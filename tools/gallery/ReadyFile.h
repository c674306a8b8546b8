#pragma once
#include <windows.h>

#include <string>

// A file beside gallery.exe.
std::wstring BesideProgram(const wchar_t* name);

// Tells the script that `window` is drawn: READY-FILE receives "width height
// left top" of the window on the screen, then one line "picture ID W H CW CH"
// per picture of the task dialogs (the bitmap's size and its control's client
// size) and one line "layout ..." per fault that LayoutProblems finds (in the
// page, for a property sheet). Written beside and renamed into place, so that
// the script never reads half a line.
bool WriteReady(const std::wstring& file, HWND window);
