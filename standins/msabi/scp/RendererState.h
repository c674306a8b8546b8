#pragma once
#include "../MsAbiReports.h"
#include "../common/MsWin32.h"

// What the renderer DLL keeps for the process: its report for the test, and
// its own heap, on which its objects live and to which they must return.
extern MsRendererReport rendererReport;
HANDLE RendererHeap();
