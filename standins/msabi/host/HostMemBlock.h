#pragma once
#include "IMemBlock.h"

// The host's own block, on the process heap. While counting is switched on
// (around the host's calls into the module) it counts which of its slots are
// called, so the host can report what the module used.
class HostMemBlock final : public IMemBlock {
public:
    HostMemBlock() = default;
    ~HostMemBlock();

    int __thiscall Alloc(unsigned size, unsigned flags, unsigned reserved1, unsigned reserved2) override;
    int __thiscall Free() override;
    void* __thiscall GetTracker() override;
    unsigned __thiscall GetSize() override;
    void* __thiscall Lock() override;
    void __cdecl LockParts(void** base, ...) override;
    int __thiscall ReAlloc(unsigned newSize, unsigned flags) override;
    void __thiscall Fill(int value) override;
    BOOL __thiscall Unlock() override;
    BOOL __thiscall IsValid() override;

    void CountCalls(uint32_t* counters) { counters_ = counters; }

private:
    void Count(int slot)
    {
        if (counters_)
            ++counters_[slot];
    }

    uint8_t* data_ = nullptr;
    unsigned size_ = 0;
    unsigned flags_ = 0;
    unsigned locks_ = 0;
    uint32_t* counters_ = nullptr;
};
