#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

class COutputSink;
class CDriverFileLoader;

// The SCP manager, the driver's host renderer, as this module calls it. Another
// DLL of the driver creates it, possibly built with Microsoft's compiler, so
// everything here has a fixed binary form: the operation table by position
// (unused positions keep their places), thiscall members, records with fixed
// offsets.

struct PageSetupRecord {
    int32_t reserved;  // 0
    uint16_t unitsX;   // 2400 units per inch
    uint16_t unitsY;
    int32_t pageLength;    // 26400: 11 inches
    int32_t pageWidth;     // 20400: 8.5 inches
    uint16_t resolutionX;  // 600
    uint16_t resolutionY;
    uint16_t value88;    // 88
    uint16_t value1104;  // 1104
};
static_assert(sizeof(PageSetupRecord) == 24, "PageSetupRecord is 24 bytes");
static_assert(offsetof(PageSetupRecord, pageLength) == 8, "page length at 8");
static_assert(offsetof(PageSetupRecord, resolutionX) == 16, "resolution at 16");
static_assert(offsetof(PageSetupRecord, value1104) == 22, "last value at 22");

struct PlaneFormat {
    uint16_t dpiX;
    uint16_t dpiY;
    uint8_t bitsPerPixel;
    uint8_t zero;
};
static_assert(sizeof(PlaneFormat) == 6, "a plane format entry is 6 bytes");

struct PlaneFormatsRecord {
    int32_t count;           // 2
    PlaneFormat formats[2];  // {600, 600, 1}, {300, 300, 2}
};
static_assert(sizeof(PlaneFormatsRecord) == 16, "PlaneFormatsRecord is 16 bytes");
static_assert(offsetof(PlaneFormatsRecord, formats) == 4, "entries follow the count");

struct PlaneLineRecord {
    const uint8_t* bytes;
    uint16_t byteCount;
    uint16_t zero;
    uint16_t byteCountAgain;
    uint8_t reserved[6];
};
#if defined(_WIN64)
static_assert(sizeof(PlaneLineRecord) == 24, "PlaneLineRecord is 24 bytes");
static_assert(offsetof(PlaneLineRecord, byteCountAgain) == 12, "second count at 12");
#else
static_assert(sizeof(PlaneLineRecord) == 16, "PlaneLineRecord is 16 bytes");
static_assert(offsetof(PlaneLineRecord, byteCountAgain) == 8, "second count at 8");
#endif

constexpr int SCP_PLANE_COUNT = 8;

// The positions the module never calls keep their places with empty bodies,
// so an implementation overrides only what it serves.
class IScpManager {
public:
    virtual void* __thiscall DeletingDestructor(unsigned flags) = 0;  // 0
    virtual int __thiscall BeginJob() = 0;                            // 1
    virtual int __thiscall EndJob() = 0;                              // 2
    virtual int __thiscall OpenPage(const PageSetupRecord* setup, int a, int b, int c, int d,
                                    int n) = 0;                                           // 3
    virtual int __thiscall ClosePage() = 0;                                               // 4
    virtual int __thiscall SetPlaneFormats(PlaneFormatsRecord formats) = 0;               // 5
    virtual int __thiscall WriteRasterLine(const PlaneLineRecord* planes, int zero) = 0;  // 6
    virtual int __thiscall SkipLines(int count, int one) = 0;                             // 7
    virtual void __thiscall Unused8() {}
    virtual void __thiscall Unused9() {}
    virtual void __thiscall Unused10() {}
    virtual int __thiscall StartBlock(int zero) = 0;  // 11
    virtual void __thiscall Unused12() {}
    virtual int __thiscall SetAlignment(signed char setB, signed char setA, signed char setC) = 0;  // 13
    virtual int __thiscall GetAlignment(uint8_t* record) = 0;                                       // 14
    virtual void __thiscall Unused15() {}
    virtual void __thiscall Unused16() {}
    virtual void __thiscall Unused17() {}
    virtual void __thiscall Unused18() {}
    virtual void __thiscall Unused19() {}
    virtual void __thiscall Unused20() {}
    virtual void __thiscall Unused21() {}
    virtual void __thiscall Unused22() {}
    virtual void __thiscall Unused23() {}
    virtual void __thiscall Unused24() {}
    virtual void __thiscall Unused25() {}
    virtual int __thiscall SetProgress(int figure) = 0;  // 26

protected:
    ~IScpManager() = default;
};

// "BuildSCPManager": (sink, status, file loader, data DLL name) -> manager or null.
// The status is 1 on entry; a success leaves it nonzero.
using BuildScpManagerFn = IScpManager*(WINAPI*)(COutputSink* sink, LONG* status, CDriverFileLoader* loader,
                                                const wchar_t* dataDll);
