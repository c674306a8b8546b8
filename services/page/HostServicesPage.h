#pragma once
#include "page/PmlServicesPage.h"
#include "render/DriverLibrary.h"
#include "render/PageKind.h"
#include "render/ScpManager.h"

class CSpoolerSink;

// The page ServicesInit creates: it renders its alignment pages itself through
// the SCP manager, picks from three pattern sets, and cleans and primes with
// canned streams.
class CHostServicesPage final : public CPmlServicesPage {
public:
    CHostServicesPage(CResourceModule* resources, const HostPageParams* params, IHostDriverSettings* host,
                      HINSTANCE instance, DWORD primeEnabled, DWORD noticeEnabled);

    void* DeletingDestructor(unsigned flags) override;
    BOOL AlignSelectProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;
    int AlignmentJob() override;
    int SelectionsJob() override;
    int AccuracyJob() override;
    int CleanJob() override;
    int PrimeJob() override;

    // Rendering through the SCP manager; the sink writes into the job that
    // RunRenderedJob has open.
    BOOL RunRenderedJob(PageKind kind);
    LONG LoadScpManager();
    void UnloadScpManager();

    HMODULE scpLibrary;
    CSpoolerSink* outputSink;
    BuildScpManagerFn buildScpManager;
    IScpManager* scpManager;
    HANDLE jobPrinter;
    CDriverFileLoader fileLoader;

private:
    ~CHostServicesPage();
    int RenderedJobOfKind(int kindResource);
};
