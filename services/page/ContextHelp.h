#pragma once
#include <windows.h>

// Help topics of the page's controls, as WinHelpW takes them: pairs of
// (control id, help context id), ended by a pair of zeros. A button and the
// text beside it share a topic.
extern const DWORD HelpIdTable[14];
