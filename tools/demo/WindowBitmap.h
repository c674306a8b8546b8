#pragma once
#include <windows.h>

#include <string>

// Copies a window, frame and child windows included, as it stands on the
// screen into a 24-bit bitmap file. Call it on the window's own thread after
// the window has painted. False (and the reason in *problem) when it fails.
bool SaveWindowBitmap(HWND window, const std::wstring& path, std::wstring* problem);
