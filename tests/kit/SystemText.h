#pragma once

#include <windows.h>

#include <string>

// The system's text for an error code, as a failure message quotes it: no
// trailing line break or space. Written apart from the module's own, so that a
// test compares the module's message with what the system says.
std::wstring SystemText(DWORD code);
