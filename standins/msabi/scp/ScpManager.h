#pragma once
#include "IScpRenderer.h"
#include "PrinterLanguage.h"
#include "RendererState.h"

// The renderer: turns the module's page set-up, plane lines, skips, blocks and
// alignment values into the printer language and writes it through the
// module's sink. Blank lines become SKIP, a line equal to the one before it
// REPEAT. Lines carrying colour are pulled by the sink (SendDataFrom), black
// ones pushed (SendData). At the end of a job it puts the sink into flush mode
// and sends the end forced; whatever it sends next starts the sink afresh.
class MsScpManager final : public IScpRenderer {
public:
    MsScpManager(IPrinterSink* sink, const void* fileLoader) : sink_(sink), fileLoader_(fileLoader) {}
    ~MsScpManager() override;

    static void* operator new(size_t bytes);
    static void operator delete(void* memory);

    int __thiscall BeginJob() override;
    int __thiscall EndJob() override;
    int __thiscall OpenPage(const PageSetup* setup, int a, int b, int c, int d, int n) override;
    int __thiscall ClosePage() override;
    int __thiscall SetPlaneFormats(PlaneFormats formats) override;
    int __thiscall WriteRasterLine(const PlaneLine* planes, int zero) override;
    int __thiscall SkipLines(int count, int one) override;
    void __thiscall Reserved8() override;
    void __thiscall Reserved9() override;
    void __thiscall Reserved10() override;
    int __thiscall StartBlock(int zero) override;
    void __thiscall Reserved12() override;
    int __thiscall SetAlignment(signed char setB, signed char setA, signed char setC) override;
    int __thiscall GetAlignment(uint8_t* record) override;
    void __thiscall Reserved15() override;
    void __thiscall Reserved16() override;
    void __thiscall Reserved17() override;
    void __thiscall Reserved18() override;
    void __thiscall Reserved19() override;
    void __thiscall Reserved20() override;
    void __thiscall Reserved21() override;
    void __thiscall Reserved22() override;
    void __thiscall Reserved23() override;
    void __thiscall Reserved24() override;
    void __thiscall Reserved25() override;
    int __thiscall SetProgress(int figure) override;

private:
    enum class Pending { None, Skip, Repeat };

    static int __cdecl PullLine(void* context, uint8_t* destination, DWORD capacity, DWORD* count, void* reserved,
                                DWORD* last);

    MsRenderedPage& Job();
    void Note(int slot, int answer, int expected);
    void CheckPrinter();
    void Restart();
    int Command(uint16_t code, const uint8_t* parameters, uint32_t length, DWORD force = 0);
    void FlushPending();
    void SendLine(const PlaneLine* planes, uint32_t mask);

    IPrinterSink* sink_;
    const void* fileLoader_;
    bool flushing_ = false;
    bool hasLast_ = false;
    Pending pending_ = Pending::None;
    uint32_t pendingCount_ = 0;
    const uint8_t* pullNext_ = nullptr;
    uint32_t pullLeft_ = 0;
    uint32_t pullChunk_ = 0;
    uint8_t command_[4 + 32] = {};
    uint8_t line_[4 + MAX_ENCODED_LINE] = {};
    uint8_t last_[2 * WIDE_ROW + 6 * NARROW_ROW] = {};
};
