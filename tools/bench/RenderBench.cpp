// Figures for the three-set pattern page (nothing is asserted):
//   - time per page drawn into a counting SCP manager, as a ratio to writing
//     the same plane bytes with memset in the same run;
//   - heap allocations while the patterns are drawn, and per page program;
//   - the bytes the reference renderer sends per page against the raw plane
//     bytes it was given.
// Run by hand in a prepared prefix (scripts/test or scripts/prepare-prefix
// once), from the build's bin folder:
//   . scripts/wine-env BUILD; wine BUILD/bin/bench_render.exe [pages]
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CountingScp.h"
#include "CountingSink.h"
#include "HeapCounter.h"
#include "HostResourceRecord.h"
#include "ProgramFolder.h"
#include "render/DriverLibrary.h"
#include "render/PagePrograms.h"
#include "render/Rasteriser.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"

namespace {

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

// The drawing calls of the three-set page, without the program's frame.
void DrawThreeSets(IScpManager* manager, Planes planes, CResourceModule* resources)
{
    DrawSetA(manager, planes, 1);
    DrawLabelRow(manager, planes, IDR_GLYPHS_LETTERS, 0, IDR_GLYPHS_DIGITS, 11, resources);
    DrawDottedRule(manager, planes);
    DrawSetB(manager, planes);
    DrawLabelRow(manager, planes, IDR_GLYPHS_LETTERS, 1, IDR_GLYPHS_DIGITS, 11, resources);
    DrawDottedRule(manager, planes);
    DrawSetC(manager, planes);
    DrawLabelRow(manager, planes, IDR_GLYPHS_LETTERS, 2, IDR_GLYPHS_DIGITS, 11, resources);
}

using BuildFn = IScpManager*(WINAPI*)(COutputSink*, LONG*, CDriverFileLoader*, const wchar_t*);

}  // namespace

int main(int argc, char** argv)
{
    int pages = argc > 1 ? std::atoi(argv[1]) : 200;
    if (pages < 1)
        pages = 1;

    HostResourceRecord host(FileBesideProgram(L"svcres.dll"));
    CResourceModule resources(*host.AsResourceModule());
    if (!resources.LoadCustomResource(IDR_GLYPHS_DIGITS, RT_SERVICES_DATA)) {
        std::printf("svcres.dll with its glyph images must lie beside the program\n");
        return 1;
    }

    // Time per page against memset of the same plane bytes.
    CountingScp counting;
    RenderThreeSetPage(&counting, &resources);   // warm up: resources loaded, caches filled
    uint64_t linesPerPage = counting.lines;
    counting = CountingScp();
    LARGE_INTEGER start = Now();
    for (int page = 0; page < pages; ++page)
        RenderThreeSetPage(&counting, &resources);
    double render = Seconds(start, Now()) / pages;

    static uint8_t planes[SCP_PLANE_COUNT][PLANE_BYTES];
    volatile uint8_t sink = 0;
    start = Now();
    for (int page = 0; page < pages; ++page) {
        for (uint64_t line = 0; line < linesPerPage; ++line) {
            for (auto& plane : planes)
                std::memset(plane, static_cast<int>(line), sizeof(plane));
            sink = sink + planes[line % SCP_PLANE_COUNT][line % PLANE_BYTES];
        }
    }
    double fill = Seconds(start, Now()) / pages;
    std::printf("three-set page: %llu raster lines, %llu plane bytes per page\n",
                static_cast<unsigned long long>(linesPerPage),
                static_cast<unsigned long long>(counting.planeBytes / static_cast<uint64_t>(pages)));
    std::printf("time per page: %.3f ms drawn, %.3f ms memset of the same plane bytes: ratio %.2f (%d pages)\n",
                render * 1e3, fill * 1e3, render / fill, pages);

    // Heap allocations: while drawing, and for a whole page program.
    {
        PlaneSet set;
        HeapCounter heap;
        if (!heap.Applied()) {
            std::printf("heap imports could not be patched\n");
        } else {
            uint64_t before = heap.Allocations();
            DrawThreeSets(&counting, set.planes, &resources);
            uint64_t drawing = heap.Allocations() - before;
            before = heap.Allocations();
            RenderThreeSetPage(&counting, &resources);
            uint64_t program = heap.Allocations() - before;
            std::printf("heap allocations: %llu while drawing, %llu per page program (its eight line buffers)\n",
                        static_cast<unsigned long long>(drawing), static_cast<unsigned long long>(program));
        }
    }

    // The reference renderer's output per page.
    HMODULE renderer = LoadLibraryW(FileBesideProgram(L"refscp.dll").c_str());
    BuildFn build = renderer ? reinterpret_cast<BuildFn>(GetProcAddress(renderer, "BuildSCPManager")) : nullptr;
    wchar_t printerName[256];
    DWORD length = 256;
    HANDLE printer = nullptr;
    if (build && GetDefaultPrinterW(printerName, &length))
        OpenPrinterW(printerName, &printer, nullptr);
    CDriverFileLoader loader(printer);
    CountingSink countingSink;
    LONG status = 1;
    IScpManager* reference = build ? build(&countingSink, &status, &loader, L"refscpdat.DLL") : nullptr;
    if (!reference) {
        std::printf("reference renderer: not available (refscp.dll beside the program, refscpdat.dll in the "
                    "default printer's driver directory)\n");
    } else {
        reference->BeginJob();
        start = Now();
        RenderThreeSetPage(reference, &resources);
        double seconds = Seconds(start, Now());
        reference->EndJob();
        uint64_t raw = linesPerPage * (2 * BLACK_BYTES + 6 * COLOUR_BYTES);
        std::printf("reference renderer: %llu bytes in %llu packets per page, against %llu raw plane bytes "
                    "(%.2f%%), %.3f ms\n",
                    static_cast<unsigned long long>(countingSink.bytes),
                    static_cast<unsigned long long>(countingSink.packets), static_cast<unsigned long long>(raw),
                    100.0 * static_cast<double>(countingSink.bytes) / static_cast<double>(raw), seconds * 1e3);
        reference->DeletingDestructor(1);
    }
    if (printer)
        ClosePrinter(printer);
    if (renderer)
        FreeLibrary(renderer);
    return 0;
}
