#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

class CRawJob;

// The output sink handed to the SCP manager: it frames printer data into
// stream packets ('$', type, 16-bit big-endian length, payload) and writes them
// into the job that is open (job, set by whoever runs the job). The table (slot 0 a deleting destructor taking the
// delete flag, then slots 1 to 14) and the fields are shared with the renderer.

enum : int { SINK_E_FAIL = -6 };
enum : uint8_t { PACKET_DATA = 0, PACKET_COMMAND = 1 };
constexpr uint8_t PACKET_MARK = 0x24;
constexpr DWORD SINK_CHUNK = 8192;
// The most a packet's 16-bit length can frame; a longer payload is refused.
constexpr DWORD PACKET_PAYLOAD_MAX = 0xFFFF;

// Callback of SendDataFrom: fills up to capacity bytes, reports the count, and
// sets *last to 1 with the final chunk.
using SinkPullCallback = int(__cdecl*)(void* context, uint8_t* destination, DWORD capacity, DWORD* count,
                                       void* reserved, DWORD* last);

class COutputSink {
public:
    virtual void* __thiscall DeletingDestructor(unsigned flags) = 0;                    // 0
    virtual int __thiscall SendDataFrom(SinkPullCallback callback, void* context) = 0;  // 1
    virtual int __thiscall SendData(uint8_t* payload, DWORD length, DWORD force) = 0;   // 2
    virtual int __thiscall SendCommand(uint8_t* payload, DWORD length, DWORD reserved1, DWORD reserved2, DWORD force,
                                       DWORD stopData) = 0;                                     // 3
    virtual int __thiscall Fixed4(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD) = 0;  // 4
    virtual int __thiscall Start(DWORD value, DWORD reserved) = 0;                              // 5
    virtual int __thiscall Fixed6(DWORD, DWORD) = 0;                                            // 6
    virtual void __thiscall EnterFlushMode() = 0;                                               // 7
    virtual int __thiscall Fixed8() = 0;                                                        // 8
    virtual int __thiscall Fixed9() = 0;                                                        // 9
    virtual int __thiscall Fixed10() = 0;                                                       // 10
    virtual int __thiscall Fixed11() = 0;                                                       // 11
    virtual int __thiscall Fixed12() = 0;                                                       // 12

protected:
    ~COutputSink() = default;
};

class CPacketSink : public COutputSink {
public:
    void* __thiscall DeletingDestructor(unsigned flags) override;
    int __thiscall SendDataFrom(SinkPullCallback callback, void* context) override;
    int __thiscall SendData(uint8_t* payload, DWORD length, DWORD force) override;
    int __thiscall SendCommand(uint8_t* payload, DWORD length, DWORD reserved1, DWORD reserved2, DWORD force,
                               DWORD stopData) override;
    int __thiscall Fixed4(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD) override;
    int __thiscall Start(DWORD value, DWORD reserved) override;
    int __thiscall Fixed6(DWORD, DWORD) override;
    void __thiscall EnterFlushMode() override;
    int __thiscall Fixed8() override;
    int __thiscall Fixed9() override;
    int __thiscall Fixed10() override;
    int __thiscall Fixed11() override;
    int __thiscall Fixed12() override;
    virtual int __thiscall WriteRaw(const uint8_t* bytes, DWORD length) = 0;                  // 13
    virtual int __thiscall FlushRaw(const uint8_t* bytes, DWORD length, DWORD reserved) = 0;  // 14

    DWORD fixedA;
    uint8_t* buffer;
    DWORD dataStopped;
    DWORD flushMode;
    DWORD startValue;
#if defined(_WIN64)
    // Microsoft's x64 compiler starts a derived class's fields after this
    // padding; GCC would put fixedB into it.
    DWORD tailPadding;
#endif

protected:
    CPacketSink();
    ~CPacketSink();

private:
    int SendPacket(uint8_t type, uint8_t* payload, DWORD length);
};

class CSpoolerSink final : public CPacketSink {
public:
    CSpoolerSink();
    void* __thiscall DeletingDestructor(unsigned flags) override;
    int __thiscall WriteRaw(const uint8_t* bytes, DWORD length) override;
    int __thiscall FlushRaw(const uint8_t* bytes, DWORD length, DWORD reserved) override;

    DWORD fixedB;
    // The open job, not owned; null between jobs, when writes go nowhere.
    CRawJob* job;

private:
    ~CSpoolerSink() = default;
};

#if defined(_WIN64)
static_assert(offsetof(CPacketSink, fixedA) == 8, "fixedA follows the table");
static_assert(offsetof(CPacketSink, buffer) == 16, "buffer at 16");
static_assert(offsetof(CPacketSink, dataStopped) == 24, "dataStopped at 24");
static_assert(offsetof(CPacketSink, flushMode) == 28, "flushMode at 28");
static_assert(offsetof(CPacketSink, startValue) == 32, "startValue at 32");
static_assert(offsetof(CSpoolerSink, fixedB) == 40, "fixedB at 40, after the base's padding");
static_assert(offsetof(CSpoolerSink, job) == 48, "job at 48");
static_assert(sizeof(CSpoolerSink) == 56, "CSpoolerSink is 56 bytes");
#else
static_assert(offsetof(CPacketSink, fixedA) == 4, "fixedA follows the table");
static_assert(offsetof(CPacketSink, buffer) == 8, "buffer at 8");
static_assert(offsetof(CPacketSink, dataStopped) == 12, "dataStopped at 12");
static_assert(offsetof(CPacketSink, flushMode) == 16, "flushMode at 16");
static_assert(offsetof(CPacketSink, startValue) == 20, "startValue at 20");
static_assert(offsetof(CSpoolerSink, fixedB) == 24, "fixedB at 24");
static_assert(offsetof(CSpoolerSink, job) == 28, "job at 28");
static_assert(sizeof(CSpoolerSink) == 32, "CSpoolerSink is 32 bytes");
#endif
