#pragma once
#include <cstdint>

#include "render/ScpManager.h"

// An SCP manager that only counts what it is given: the cost of the page
// program itself, with nothing behind it.
class CountingScp final : public IScpManager {
public:
    void* __thiscall DeletingDestructor(unsigned) override { return this; }
    int __thiscall BeginJob() override { return 0; }
    int __thiscall EndJob() override { return 0; }
    int __thiscall OpenPage(const PageSetupRecord*, int, int, int, int, int) override { return 0; }
    int __thiscall ClosePage() override { return 0; }
    int __thiscall SetPlaneFormats(PlaneFormatsRecord) override { return 0; }
    int __thiscall WriteRasterLine(const PlaneLineRecord* planes, int) override;
    int __thiscall SkipLines(int, int) override { return 0; }
    int __thiscall StartBlock(int) override { return 0; }
    int __thiscall SetAlignment(signed char, signed char, signed char) override { return 0; }
    int __thiscall GetAlignment(uint8_t* record) override;
    int __thiscall SetProgress(int) override
    {
        ++progress;
        return 0;
    }

    uint64_t lines = 0;
    uint64_t progress = 0;  // the page programs pump messages after each figure
    uint64_t planeBytes = 0;
    uint32_t checksum = 0;  // touches the data, as a renderer would
};
