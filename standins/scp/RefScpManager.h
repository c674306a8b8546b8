#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "RendererProfile.h"
#include "render/ScpManager.h"

class COutputSink;
class CDriverFileLoader;

// The driver's reference renderer: it turns the page set-up, raster lines,
// skips, blocks and alignment values it is given into the printer's command
// language (docs/printer-language.md) and writes the packets through the
// output sink. Lines are run-length encoded and gathered into bands of lines
// with the same planes; a line equal to the one before becomes a REPEAT, blank
// lines a SKIP. Nothing is allocated after construction.
//
// Alignment: the vertical correction it applies is the set A value of the
// last SetAlignment, kept in the printer's data (the value the profile names,
// REG_BINARY {set B, set A, set C, 0}) so that the next load starts from it.
// A pattern page is printed with the correction then in effect, and the
// choices made from that page are relative to it: GetAlignment during a job
// (the pattern page asks before it prints) takes the correction in effect as
// that base, and outside a job (when the choices are handed over, once after
// the values are chosen and once more after the check page) reports the base
// again. So a repeated alignment builds on the last one, and handing the same
// choices over twice does not add them twice.
class CRefScpManager final : public IScpManager {
public:
    CRefScpManager(COutputSink* sink, CDriverFileLoader* loader, const RendererProfile& profile);

    void* __thiscall DeletingDestructor(unsigned flags) override;
    int __thiscall BeginJob() override;
    int __thiscall EndJob() override;
    int __thiscall OpenPage(const PageSetupRecord* setup, int a, int b, int c, int d, int n) override;
    int __thiscall ClosePage() override;
    int __thiscall SetPlaneFormats(PlaneFormatsRecord formats) override;
    int __thiscall WriteRasterLine(const PlaneLineRecord* planes, int zero) override;
    int __thiscall SkipLines(int count, int mode) override;
    int __thiscall StartBlock(int argument) override;
    int __thiscall SetAlignment(signed char setB, signed char setA, signed char setC) override;
    int __thiscall GetAlignment(uint8_t* record) override;
    int __thiscall SetProgress(int figure) override;

private:
    ~CRefScpManager() = default;

    static constexpr size_t LINE_BYTES = 2 * 600 + 6 * 300;
    static constexpr size_t BAND_BYTES = 16384;
    static constexpr size_t COMMAND_BYTES = 32;

    int Command(uint16_t code, const uint8_t* parameters, size_t length);
    int Flush();
    int FlushBand();
    int FlushLines(uint32_t& pending, uint16_t code);
    int FlushRepeat();
    int FlushSkip();
    void Persist();
    void Restore();
    static int __cdecl PullBand(void* context, uint8_t* destination, DWORD capacity, DWORD* count, void* reserved,
                                DWORD* last);

    COutputSink* sink;
    CDriverFileLoader* loader;
    RendererProfile profile;

    signed char setB = 0;
    signed char correction = 0;
    signed char setC = 0;
    signed char base = 0;

    bool inJob = false;
    bool pageOpen = false;
    bool formatsSound = false;

    // The last line received on this page, to find repeats.
    uint8_t previous[LINE_BYTES];
    bool havePrevious = false;
    bool previousBlank = false;

    // At most one of these is pending at a time, so the stream keeps the
    // order of the lines.
    uint32_t pendingSkip = 0;
    uint32_t pendingRepeat = 0;
    uint16_t bandLines = 0;
    uint8_t bandMask = 0;
    size_t bandUsed = 0;
    size_t bandSent = 0;

    // Four bytes in front of each payload are the sink's, for the header.
    uint8_t command[4 + COMMAND_BYTES];
    uint8_t band[BAND_BYTES];
};
