/*
 * Puts a timing layer around a renderer manager. BuildTimedScp calls the factory held in
 * realBuildScpManager and wraps the object it gets in a TimedScp, whose methods pass their
 * arguments and results through unchanged inside an InRenderer scope. realBuildScpManager has to
 * be set before the module asks for a manager; while it is null the answer is a null manager.
 */
#include "TimedScp.h"

BuildScpManagerFn realBuildScpManager = nullptr;

namespace {

// Pairs RendererEntered with RendererLeft by scope. In "return real->X()" the call finishes before
// the destructor runs, so the interval covers the whole call. A copy would report a second leave,
// hence no copying.
struct InRenderer {
    InRenderer() { RendererEntered(); }
    ~InRenderer() { RendererLeft(); }
    InRenderer(const InRenderer&) = delete;
    InRenderer& operator=(const InRenderer&) = delete;
};

}  // namespace

IScpManager* WINAPI BuildTimedScp(COutputSink* sink, LONG* status, CDriverFileLoader* loader, const wchar_t* dataDll)
{
    IScpManager* real = nullptr;
    {
        // The inner block ends the interval before the wrapper is allocated, so that only the real
        // factory's work is counted.
        InRenderer timed;
        real = realBuildScpManager ? realBuildScpManager(sink, status, loader, dataDll) : nullptr;
    }
    return real ? new TimedScp(real) : nullptr;
}

void* TimedScp::DeletingDestructor(unsigned flags)
{
    {
        InRenderer timed;
        real->DeletingDestructor(flags);
    }
    // Bit 0 asks for the memory to be freed as well. The real object has already received the same
    // flags, so real must not be used from here on.
    if (flags & 1) {
        delete this;
        return nullptr;
    }
    return this;
}

int TimedScp::BeginJob()
{
    InRenderer timed;
    return real->BeginJob();
}

int TimedScp::EndJob()
{
    InRenderer timed;
    return real->EndJob();
}

int TimedScp::OpenPage(const PageSetupRecord* setup, int a, int b, int c, int d, int n)
{
    InRenderer timed;
    return real->OpenPage(setup, a, b, c, d, n);
}

int TimedScp::ClosePage()
{
    InRenderer timed;
    return real->ClosePage();
}

int TimedScp::SetPlaneFormats(PlaneFormatsRecord formats)
{
    InRenderer timed;
    return real->SetPlaneFormats(formats);
}

int TimedScp::WriteRasterLine(const PlaneLineRecord* planes, int zero)
{
    InRenderer timed;
    return real->WriteRasterLine(planes, zero);
}

int TimedScp::SkipLines(int count, int one)
{
    InRenderer timed;
    return real->SkipLines(count, one);
}

int TimedScp::StartBlock(int zero)
{
    InRenderer timed;
    return real->StartBlock(zero);
}

int TimedScp::SetAlignment(signed char setB, signed char setA, signed char setC)
{
    InRenderer timed;
    return real->SetAlignment(setB, setA, setC);
}

int TimedScp::GetAlignment(uint8_t* record)
{
    InRenderer timed;
    return real->GetAlignment(record);
}

int TimedScp::SetProgress(int figure)
{
    InRenderer timed;
    return real->SetProgress(figure);
}
