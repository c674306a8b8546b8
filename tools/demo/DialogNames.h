#pragma once
#include <windows.h>

#include <string>

// The name of a photo of one of the module's windows, known by a control that
// only that window has: "01-services-page", "02-align-intro-264", ...,
// "06-clean-result-288"; "NN-window" for any other window. Call it on the
// window's own thread.
std::wstring DialogPhotoName(HWND window, int sequence);
