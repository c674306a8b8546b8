#pragma once
#include <windows.h>

// FlushPrinter exists in the Windows spooler but not in every spooler that
// runs Windows programs (Wine 8 lacks it: a static import loads and then dies
// at the first call), so it is looked up when needed.
using FlushPrinterFn = BOOL(WINAPI*)(HANDLE printer, void* bytes, DWORD length, DWORD* flushed, DWORD sleepMs);

// The spooler's FlushPrinter, or null where it has none.
FlushPrinterFn FindFlushPrinter();
