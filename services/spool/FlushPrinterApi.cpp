#include "spool/FlushPrinterApi.h"

FlushPrinterFn FindFlushPrinter()
{
    // The module imports winspool.drv for the other spooler calls, so it is
    // loaded whenever a job is open.
    HMODULE spooler = GetModuleHandleW(L"winspool.drv");
    if (!spooler)
        return nullptr;
    return reinterpret_cast<FlushPrinterFn>(GetProcAddress(spooler, "FlushPrinter"));
}
