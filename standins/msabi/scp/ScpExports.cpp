// msscp.dll: a renderer built with Microsoft's compiler. The module finds it
// through the "ScpDllName" setting in the printer driver's directory and
// builds it through "BuildSCPManager".
#include "ScpManager.h"

MsRendererReport rendererReport;

namespace {
HANDLE rendererHeap;
}

HANDLE RendererHeap()
{
    if (!rendererHeap)
        rendererHeap = HeapCreate(0, 0, 0);
    return rendererHeap;
}

extern "C" IScpRenderer* WINAPI BuildSCPManager(IPrinterSink* sink, LONG* status, const void* fileLoader,
                                                const wchar_t* dataDll)
{
    MsRendererReport& report = rendererReport;
    ++report.builds;
    report.heldCorrection = MS_HELD_CORRECTION;
    if (!sink || !status || !fileLoader || !dataDll)
        return nullptr;
    report.statusOnEntry = *status;
    report.sinkFixedA = ReadField<DWORD>(sink, SINK_FIXED_A_OFFSET);
    report.sinkFixedB = ReadField<DWORD>(sink, SINK_FIXED_B_OFFSET);
    report.loaderPrinterAtBuild = ReadField<uintptr_t>(fileLoader, LOADER_PRINTER_OFFSET);
    for (int i = 0; i < 31 && dataDll[i]; ++i)
        report.dataDllName[i] = static_cast<uint16_t>(dataDll[i]);
    return new MsScpManager(sink, fileLoader);
}

extern "C" const MsRendererReport* WINAPI GetRendererReport()
{
    return &rendererReport;
}
