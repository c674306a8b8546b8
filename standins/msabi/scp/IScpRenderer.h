#pragma once
// The renderer's side of the interface as the driver's renderer header
// declares it: the 27-position table the module calls, the records it passes,
// and the module's objects the renderer is handed.
#include "../common/MsWin32.h"

struct PageSetup {
    int32_t reserved;
    uint16_t unitsX;
    uint16_t unitsY;
    int32_t pageLength;
    int32_t pageWidth;
    uint16_t resolutionX;
    uint16_t resolutionY;
    uint16_t wordA;
    uint16_t wordB;
};
static_assert(sizeof(PageSetup) == 24 && offsetof(PageSetup, resolutionX) == 16, "page set-up record");

struct PlaneFormatEntry {
    uint16_t dpiX;
    uint16_t dpiY;
    uint8_t bitsPerPixel;
    uint8_t zero;
};

struct PlaneFormats {
    int32_t count;
    PlaneFormatEntry entries[2];
};
static_assert(sizeof(PlaneFormats) == 16, "plane formats record, passed by value");

struct PlaneLine {
    const uint8_t* bytes;
    uint16_t byteCount;
    uint16_t zero;
    uint16_t byteCountAgain;
    uint8_t reserved[6];
};
#if defined(_WIN64)
static_assert(sizeof(PlaneLine) == 24 && offsetof(PlaneLine, byteCountAgain) == 12, "plane line record");
#else
static_assert(sizeof(PlaneLine) == 16 && offsetof(PlaneLine, byteCountAgain) == 8, "plane line record");
#endif

constexpr int PLANES = 8;

// Slot 0 is this compiler's virtual destructor: one scalar deleting
// destructor taking the delete flag.
class __declspec(novtable) IScpRenderer {
public:
    virtual ~IScpRenderer() {}                                                                       // 0
    virtual int __thiscall BeginJob() = 0;                                                           // 1
    virtual int __thiscall EndJob() = 0;                                                             // 2
    virtual int __thiscall OpenPage(const PageSetup* setup, int a, int b, int c, int d, int n) = 0;  // 3
    virtual int __thiscall ClosePage() = 0;                                                          // 4
    virtual int __thiscall SetPlaneFormats(PlaneFormats formats) = 0;                                // 5
    virtual int __thiscall WriteRasterLine(const PlaneLine* planes, int zero) = 0;                   // 6
    virtual int __thiscall SkipLines(int count, int one) = 0;                                        // 7
    virtual void __thiscall Reserved8() = 0;
    virtual void __thiscall Reserved9() = 0;
    virtual void __thiscall Reserved10() = 0;
    virtual int __thiscall StartBlock(int zero) = 0;  // 11
    virtual void __thiscall Reserved12() = 0;
    virtual int __thiscall SetAlignment(signed char setB, signed char setA, signed char setC) = 0;  // 13
    virtual int __thiscall GetAlignment(uint8_t* record) = 0;                                       // 14
    virtual void __thiscall Reserved15() = 0;
    virtual void __thiscall Reserved16() = 0;
    virtual void __thiscall Reserved17() = 0;
    virtual void __thiscall Reserved18() = 0;
    virtual void __thiscall Reserved19() = 0;
    virtual void __thiscall Reserved20() = 0;
    virtual void __thiscall Reserved21() = 0;
    virtual void __thiscall Reserved22() = 0;
    virtual void __thiscall Reserved23() = 0;
    virtual void __thiscall Reserved24() = 0;
    virtual void __thiscall Reserved25() = 0;
    virtual int __thiscall SetProgress(int figure) = 0;  // 26
};

// The module's output sink: slot 0 is the module's to call (it destroys the
// sink), the renderer uses 1 to 14. The renderer reads two constants of the
// object, at the offsets its declaration below gets from this compiler.
typedef int(__cdecl* SinkPull)(void* context, uint8_t* destination, DWORD capacity, DWORD* count, void* reserved,
                               DWORD* last);

class __declspec(novtable) IPrinterSink {
public:
    virtual void* __thiscall Destroy(unsigned flags) = 0;                              // 0
    virtual int __thiscall SendDataFrom(SinkPull pull, void* context) = 0;             // 1
    virtual int __thiscall SendData(uint8_t* payload, DWORD length, DWORD force) = 0;  // 2
    virtual int __thiscall SendCommand(uint8_t* payload, DWORD length, DWORD reserved1, DWORD reserved2, DWORD force,
                                       DWORD stopData) = 0;                                     // 3
    virtual int __thiscall Query4(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD) = 0;  // 4
    virtual int __thiscall Start(DWORD value, DWORD reserved) = 0;                              // 5
    virtual int __thiscall Query6(DWORD, DWORD) = 0;                                            // 6
    virtual void __thiscall EnterFlushMode() = 0;                                               // 7
    virtual int __thiscall Query8() = 0;                                                        // 8
    virtual int __thiscall Query9() = 0;                                                        // 9
    virtual int __thiscall Query10() = 0;                                                       // 10
    virtual int __thiscall Query11() = 0;                                                       // 11
    virtual int __thiscall Query12() = 0;                                                       // 12
    virtual int __thiscall WriteRaw(const uint8_t* bytes, DWORD length) = 0;                    // 13
    virtual int __thiscall FlushRaw(const uint8_t* bytes, DWORD length, DWORD reserved) = 0;    // 14

protected:
    ~IPrinterSink() = default;
};

// The sink object's fields: the packet sink's after the table, then the
// spooler sink's. Only the renderer's header declares them; it never makes one.
class __declspec(novtable) PacketSinkObject : public IPrinterSink {
public:
    DWORD fixedA;
    uint8_t* buffer;
    DWORD dataStopped;
    DWORD flushMode;
    DWORD startValue;

protected:
    ~PacketSinkObject() = default;
};

class __declspec(novtable) SpoolerSinkObject : public PacketSinkObject {
public:
    DWORD fixedB;
    void* job;

protected:
    ~SpoolerSinkObject() = default;
};

// The module's file loader: its table (slot 0 a deleting destructor), then the
// printer handle of the open job.
class __declspec(novtable) FileLoaderObject {
public:
    virtual void* __thiscall Destroy(unsigned flags) = 0;
    HANDLE printer;

protected:
    ~FileLoaderObject() = default;
};

constexpr size_t SINK_FIXED_A_OFFSET = offsetof(PacketSinkObject, fixedA);
constexpr size_t SINK_FIXED_B_OFFSET = offsetof(SpoolerSinkObject, fixedB);
constexpr size_t LOADER_PRINTER_OFFSET = offsetof(FileLoaderObject, printer);
#if defined(_WIN64)
// This compiler starts a derived class's fields after its base's padding.
static_assert(SINK_FIXED_A_OFFSET == 8 && SINK_FIXED_B_OFFSET == 40 && sizeof(SpoolerSinkObject) == 56,
              "sink: fixedA at 8, fixedB at 40, 56 bytes");
static_assert(LOADER_PRINTER_OFFSET == 8, "file loader: printer handle at 8");
#else
static_assert(SINK_FIXED_A_OFFSET == 4 && SINK_FIXED_B_OFFSET == 24 && sizeof(SpoolerSinkObject) == 32,
              "sink: fixedA at 4, fixedB at 24, 32 bytes");
static_assert(LOADER_PRINTER_OFFSET == 4, "file loader: printer handle at 4");
#endif
constexpr int SINK_REFUSED = -6;

template <typename T>
T ReadField(const void* object, size_t offset)
{
    T value;
    memcpy(&value, static_cast<const uint8_t*>(object) + offset, sizeof value);
    return value;
}
