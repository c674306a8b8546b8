#pragma once
#include "render/ScpManager.h"

// An SCP manager that stands between the module and the real one and tells
// the task timeline how long each call spent in the renderer. The timeline
// hands the module BuildTimedScp for "BuildSCPManager".
class TimedScp final : public IScpManager {
public:
    explicit TimedScp(IScpManager* real) : real(real) {}

    void* __thiscall DeletingDestructor(unsigned flags) override;
    int __thiscall BeginJob() override;
    int __thiscall EndJob() override;
    int __thiscall OpenPage(const PageSetupRecord* setup, int a, int b, int c, int d, int n) override;
    int __thiscall ClosePage() override;
    int __thiscall SetPlaneFormats(PlaneFormatsRecord formats) override;
    int __thiscall WriteRasterLine(const PlaneLineRecord* planes, int zero) override;
    int __thiscall SkipLines(int count, int one) override;
    int __thiscall StartBlock(int zero) override;
    int __thiscall SetAlignment(signed char setB, signed char setA, signed char setC) override;
    int __thiscall GetAlignment(uint8_t* record) override;
    int __thiscall SetProgress(int figure) override;

private:
    ~TimedScp() = default;
    IScpManager* real;
};

// The real factory is remembered by the timeline; this one wraps what it builds.
extern BuildScpManagerFn realBuildScpManager;
IScpManager* WINAPI BuildTimedScp(COutputSink* sink, LONG* status, CDriverFileLoader* loader, const wchar_t* dataDll);

// Called around every call into the real renderer (defined by the timeline).
void RendererEntered();
void RendererLeft();
