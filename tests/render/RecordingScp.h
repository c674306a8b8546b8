#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "render/ScpManager.h"

class COutputSink;

// A test double of the SCP manager: it records every call in order, keeps
// each raster line's plane bytes, and can refuse a chosen raster line. Given
// a sink, it writes one command packet there at EndJob and SetAlignment, as a
// renderer ends its job; without one it writes nothing.
// Consecutive raster lines are condensed into one "Lines n" entry of Calls().
class RecordingScp final : public IScpManager {
public:
    struct Line {
        std::vector<uint8_t> planes[SCP_PLANE_COUNT];
        bool Black(int plane, int x) const;   // pixel x of plane 0 or 1 (600 dpi)
        bool Colour(int plane, int x) const;  // 600-dpi pixel x in colour plane 2..7
        std::vector<int> BlackPixels(int plane) const;
        std::vector<int> ColourPixels(int plane) const;  // as 600-dpi pixels, two per colour pixel
    };

    void* __thiscall DeletingDestructor(unsigned flags) override;
    int __thiscall BeginJob() override;
    int __thiscall EndJob() override;
    int __thiscall OpenPage(const PageSetupRecord* setup, int a, int b, int c, int d, int n) override;
    int __thiscall ClosePage() override;
    int __thiscall SetPlaneFormats(PlaneFormatsRecord formats) override;
    int __thiscall WriteRasterLine(const PlaneLineRecord* planes, int zero) override;
    int __thiscall SkipLines(int count, int one) override;
    void __thiscall Unused8() override;
    void __thiscall Unused9() override;
    void __thiscall Unused10() override;
    int __thiscall StartBlock(int zero) override;
    void __thiscall Unused12() override;
    int __thiscall SetAlignment(signed char setB, signed char setA, signed char setC) override;
    int __thiscall GetAlignment(uint8_t* record) override;
    void __thiscall Unused15() override;
    void __thiscall Unused16() override;
    void __thiscall Unused17() override;
    void __thiscall Unused18() override;
    void __thiscall Unused19() override;
    void __thiscall Unused20() override;
    void __thiscall Unused21() override;
    void __thiscall Unused22() override;
    void __thiscall Unused23() override;
    void __thiscall Unused24() override;
    void __thiscall Unused25() override;
    int __thiscall SetProgress(int figure) override;

    // The calls so far, e.g. "Skip 400 1", "Progress 800", "Lines 6", "Close".
    std::vector<std::string> Calls() const;
    std::string CallText() const;  // Calls() joined by "; ", for messages
    const std::vector<Line>& Lines() const { return lines; }

    // Raster line number failLine (from 0) answers failResult.
    int failLine = -1;
    int failResult = -5;
    // What GetAlignment reports.
    uint8_t alignment[4] = {0x11, 0, 0x33, 0x44};
    PageSetupRecord setup = {};
    PlaneFormatsRecord formats = {};
    int destroyed = 0;
    COutputSink* sink = nullptr;

private:
    void Record(const std::string& call);
    void Write(uint8_t command);

    std::vector<std::string> calls;
    std::vector<Line> lines;
    int pendingLines = 0;
};
