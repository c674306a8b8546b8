#pragma once
#include <cstdint>

#include "spool/OutputSink.h"

// An output sink that counts the packets and bytes a renderer hands it, framed
// as the module's sink frames them, without a spooler behind it.
class CountingSink final : public COutputSink {
public:
    void* __thiscall DeletingDestructor(unsigned) override { return this; }
    int __thiscall SendDataFrom(SinkPullCallback callback, void* context) override;
    int __thiscall SendData(uint8_t* payload, DWORD length, DWORD force) override;
    int __thiscall SendCommand(uint8_t* payload, DWORD length, DWORD, DWORD, DWORD force, DWORD) override;
    int __thiscall Fixed4(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD) override { return 0; }
    int __thiscall Start(DWORD, DWORD) override { return 0; }
    int __thiscall Fixed6(DWORD, DWORD) override { return 0; }
    void __thiscall EnterFlushMode() override {}
    int __thiscall Fixed8() override { return 0; }
    int __thiscall Fixed9() override { return 0; }
    int __thiscall Fixed10() override { return 1; }
    int __thiscall Fixed11() override { return 0; }
    int __thiscall Fixed12() override { return 0; }

    uint64_t packets = 0;
    uint64_t bytes = 0;

private:
    uint8_t chunk[4 + SINK_CHUNK];
};
