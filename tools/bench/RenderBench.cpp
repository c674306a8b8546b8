// Figures for the three-set pattern page (nothing is asserted):
//   - where the time of a page goes, each part timed in the same run and set
//     against memset of the same plane bytes: composing the blocks into the
//     planes, handing the lines to the renderer, the page program's frame
//     (line buffers, glyph images, page set-up) and pumping messages;
//   - heap allocations and resource look-ups of a job and of a further page;
//   - the bytes the reference renderer sends per page against the raw plane
//     bytes it was given.
// The machine may be shared, so every part is timed in rounds that take turns
// and the median of the rounds is printed.
// Run by hand in a prepared prefix (scripts/test or scripts/prepare-prefix
// once), from the build's bin folder:
//   . scripts/wine-env BUILD; wine BUILD/bin/bench_render.exe [pages per round] [rounds]
// (--help prints the usage).
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BenchArgs.h"
#include "BenchClock.h"
#include "CountingScp.h"
#include "CountingSink.h"
#include "HeapCounter.h"
#include "HostResourceRecord.h"
#include "ImportPatch.h"
#include "ProgramFolder.h"
#include "render/DriverLibrary.h"
#include "render/PagePrograms.h"
#include "render/Rasteriser.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"

namespace {

// The drawing calls of the three-set page, without the program's frame.
void DrawThreeSets(IScpManager* manager, PlaneSet& planes, GlyphImages& glyphs)
{
    DrawSetA(manager, planes, 1);
    DrawLabelRow(manager, planes, IDR_GLYPHS_LETTERS, 0, IDR_GLYPHS_DIGITS, 11, glyphs);
    DrawDottedRule(manager, planes);
    DrawSetB(manager, planes);
    DrawLabelRow(manager, planes, IDR_GLYPHS_LETTERS, 1, IDR_GLYPHS_DIGITS, 11, glyphs);
    DrawDottedRule(manager, planes);
    DrawSetC(manager, planes);
    DrawLabelRow(manager, planes, IDR_GLYPHS_LETTERS, 2, IDR_GLYPHS_DIGITS, 11, glyphs);
}

// What a rendered job sets up around its page: the line buffers and the
// glyph images, looked up as the label rows need them.
void JobFrame(CResourceModule* resources)
{
    PlaneSet planes;
    GlyphImages glyphs(resources);
    glyphs.Find(IDR_GLYPHS_LETTERS);
    glyphs.Find(IDR_GLYPHS_DIGITS);
}

// What a page costs, per part, in seconds per page.
// PeekMessageW answering "no message" without asking the Wine server: the
// page program timed with it costs all but its message pumps.
BOOL WINAPI NoMessage(MSG*, HWND, UINT, UINT, UINT)
{
    return FALSE;
}

// A job renders one page, so the job's frame counts once per page.
struct PageParts {
    double memset = 0;    // the same plane bytes written with memset
    double job = 0;       // the job's line buffers and glyph images
    double program = 0;   // the whole page program, in the job's buffers
    double unpumped = 0;  // the page program with an empty queue answered at once
    double drawing = 0;   // its drawing calls alone: composing and handing lines
    double handing = 0;   // handing as many lines, unchanged, to the renderer

    double Composing() const { return drawing - handing; }
    double Frame() const { return job + unpumped - drawing; }
    double Module() const { return job + unpumped; }
    double Pumping() const { return program - unpumped; }
    double Whole() const { return job + program; }
};

struct PageShape {
    uint64_t lines = 0;
    uint64_t planeBytes = 0;
    uint64_t pumps = 0;
};

uint8_t memsetPlanes[SCP_PLANE_COUNT][PLANE_BYTES];

template <typename Work>
double PerPage(int pages, Work work)
{
    LARGE_INTEGER start = Now();
    for (int page = 0; page < pages; ++page)
        work();
    return SecondsSince(start) / pages;
}

PageParts TimeRound(int pages, const PageShape& shape, CResourceModule* resources, CountingScp* counting)
{
    PageParts parts;
    volatile uint8_t touched = 0;
    parts.memset = PerPage(pages, [&] {
        for (uint64_t line = 0; line < shape.lines; ++line) {
            for (int plane = 0; plane < SCP_PLANE_COUNT; ++plane)
                std::memset(memsetPlanes[plane], static_cast<int>(line), plane < 2 ? BLACK_BYTES : COLOUR_BYTES);
            touched = touched + memsetPlanes[line % SCP_PLANE_COUNT][line % COLOUR_BYTES];
        }
    });
    parts.job = PerPage(pages, [&] { JobFrame(resources); });
    PlaneSet set;
    GlyphImages glyphs(resources);
    parts.program = PerPage(pages, [&] { RenderThreeSetPage(counting, set, glyphs); });
    {
        ImportPatch quiet(GetModuleHandleW(nullptr), "user32.dll", "PeekMessageW", reinterpret_cast<void*>(&NoMessage));
        parts.unpumped = PerPage(pages, [&] { RenderThreeSetPage(counting, set, glyphs); });
    }
    parts.drawing = PerPage(pages, [&] { DrawThreeSets(counting, set, glyphs); });
    parts.handing = PerPage(pages, [&] {
        for (uint64_t line = 0; line < shape.lines; ++line)
            SendPlaneLine(counting, set.planes);
    });
    return parts;
}

void PrintPart(const char* name, const std::vector<PageParts>& rounds, double (*part)(const PageParts&))
{
    std::vector<double> times;
    std::vector<double> ratios;
    for (const PageParts& round : rounds) {
        times.push_back(part(round));
        ratios.push_back(part(round) / round.memset);
    }
    std::printf("  %-52s %8.4f %8.2f\n", name, Median(times) * 1e3, Median(ratios));
}

void Breakdown(int pages, int rounds, CResourceModule* resources)
{
    CountingScp counting;
    {
        PlaneSet set;
        GlyphImages glyphs(resources);
        RenderThreeSetPage(&counting, set, glyphs);  // warm up: resources loaded, caches filled
    }
    PageShape shape{counting.lines, counting.planeBytes, counting.progress};

    {
        ImportPatch quiet(GetModuleHandleW(nullptr), "user32.dll", "PeekMessageW", reinterpret_cast<void*>(&NoMessage));
        if (!quiet.Applied()) {
            std::printf("PeekMessageW could not be patched: the pumps cannot be told apart\n");
            return;
        }
    }
    std::vector<PageParts> results;
    for (int round = 0; round < rounds; ++round)
        results.push_back(TimeRound(pages, shape, resources, &counting));

    std::printf("three-set page: %llu raster lines, %llu plane bytes, %llu message pumps per page\n",
                static_cast<unsigned long long>(shape.lines), static_cast<unsigned long long>(shape.planeBytes),
                static_cast<unsigned long long>(shape.pumps));
    std::printf("per page, median of %d rounds of %d pages:          ms/page  x memset\n", rounds, pages);
    PrintPart("memset of the same plane bytes", results, [](const PageParts& p) { return p.memset; });
    PrintPart("composing the blocks into the planes", results, [](const PageParts& p) { return p.Composing(); });
    PrintPart("handing the lines to the renderer", results, [](const PageParts& p) { return p.handing; });
    PrintPart("page program frame (buffers, glyphs, page set-up)", results,
              [](const PageParts& p) { return p.Frame(); });
    PrintPart("module's own share (the three above)", results, [](const PageParts& p) { return p.Module(); });
    PrintPart("pumping messages (a round trip to the Wine server)", results,
              [](const PageParts& p) { return p.Pumping(); });
    PrintPart("whole job", results, [](const PageParts& p) { return p.Whole(); });
}

volatile LONG resourceLookups = 0;
decltype(&FindResourceExW) realFindResource = nullptr;

HRSRC WINAPI CountingFindResource(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language)
{
    InterlockedIncrement(&resourceLookups);
    return realFindResource(module, type, name, language);
}

// Heap allocations and resource look-ups of a job with its first page, and of
// one more page in the same job.
void Allocations(CResourceModule* resources)
{
    CountingScp counting;
    HeapCounter heap;
    ImportPatch lookups(GetModuleHandleW(nullptr), "kernel32.dll", "FindResourceExW",
                        reinterpret_cast<void*>(&CountingFindResource));
    realFindResource = lookups.Original<decltype(&FindResourceExW)>();
    if (!heap.Applied() || !lookups.Applied()) {
        std::printf("heap or resource imports could not be patched\n");
        return;
    }
    uint64_t allocations = heap.Allocations();
    LONG found = resourceLookups;
    PlaneSet set;
    GlyphImages glyphs(resources);
    RenderThreeSetPage(&counting, set, glyphs);
    uint64_t jobAllocations = heap.Allocations() - allocations;
    LONG jobLookups = resourceLookups - found;
    allocations = heap.Allocations();
    found = resourceLookups;
    RenderThreeSetPage(&counting, set, glyphs);
    std::printf("heap allocations and resource look-ups: %llu and %ld for a job with its page, %llu and %ld for "
                "another page in the same job\n",
                static_cast<unsigned long long>(jobAllocations), static_cast<long>(jobLookups),
                static_cast<unsigned long long>(heap.Allocations() - allocations),
                static_cast<long>(resourceLookups - found));
}

using BuildFn = IScpManager*(WINAPI*)(COutputSink*, LONG*, CDriverFileLoader*, const wchar_t*);

void ReferenceRenderer(CResourceModule* resources)
{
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
        PlaneSet set;
        GlyphImages glyphs(resources);
        CountingScp counting;
        RenderThreeSetPage(&counting, set, glyphs);
        reference->BeginJob();
        LARGE_INTEGER start = Now();
        RenderThreeSetPage(reference, set, glyphs);
        double seconds = SecondsSince(start);
        reference->EndJob();
        std::printf(
            "reference renderer: %llu bytes in %llu packets per page, against %llu raw plane bytes "
            "(%.2f%%), %.3f ms\n",
            static_cast<unsigned long long>(countingSink.bytes), static_cast<unsigned long long>(countingSink.packets),
            static_cast<unsigned long long>(counting.planeBytes),
            100.0 * static_cast<double>(countingSink.bytes) / static_cast<double>(counting.planeBytes), seconds * 1e3);
        reference->DeletingDestructor(1);
    }
    if (printer)
        ClosePrinter(printer);
    if (renderer)
        FreeLibrary(renderer);
}

}  // namespace

constexpr char USAGE[] = "Usage: bench_render.exe [PAGES [ROUNDS]]\n"
                         "Times the three-set pattern page in ROUNDS rounds (default 15) of PAGES\n"
                         "pages each (default 100) and prints where the time goes; both are whole\n"
                         "numbers from 1 to 1000000. Run it in a prepared Wine prefix, beside svcres.dll.\n";

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    int pages = 100;
    int rounds = 15;
    const char* bad = nullptr;
    if (argc > 3)
        bad = argv[3];
    else if (argc > 1 && !ParseCount(argv[1], &pages))
        bad = argv[1];
    else if (argc > 2 && !ParseCount(argv[2], &rounds))
        bad = argv[2];
    if (bad) {
        std::fprintf(stderr,
                     argc > 3 ? "bench_render: one argument too many: %s\n%s"
                              : "bench_render: not a count from 1 to 1000000: %s\n%s",
                     bad, USAGE);
        return 2;
    }

    HostResourceRecord host(FileBesideProgram(L"svcres.dll"));
    CResourceModule resources(*host.AsResourceModule());
    if (!resources.LoadCustomResource(IDR_GLYPHS_DIGITS, RT_SERVICES_DATA)) {
        std::printf("svcres.dll with its glyph images must lie beside the program\n");
        return 1;
    }
    Breakdown(pages, rounds, &resources);
    Allocations(&resources);
    ReferenceRenderer(&resources);
    return 0;
}
