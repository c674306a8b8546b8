// The host driving a block through the driver's block table: the test hands
// it either one of the host's own blocks or one of the module's, and compares
// what both compilers' callers get.
#include "../MsAbiReports.h"
#include "../common/StackCheck.h"
#include "HostMemBlock.h"

extern "C" void* WINAPI MsCreateBlock()
{
    return static_cast<IMemBlock*>(new HostMemBlock);
}

extern "C" void WINAPI MsDestroyBlock(void* block)
{
    // Undoes the conversion of MsCreateBlock step by step: the void pointer holds the IMemBlock
    // address, so it must become that type before the cast down. Only blocks from MsCreateBlock
    // may come here.
    delete static_cast<HostMemBlock*>(static_cast<IMemBlock*>(block));
}

extern "C" void WINAPI MsDriveBlock(void* blockAddress, MsBlockDrive* out)
{
    IMemBlock* block = static_cast<IMemBlock*>(blockAddress);
    // Results are gathered in a zeroed local, so a check skipped because Lock gave null reads as
    // 0.
    MsBlockDrive r = {};
    uint32_t& drift = r.stackDrift;

    r.alloc = MS_CHECKED_CALL(drift, block->Alloc(16, 5, 0, 0));
    r.size = MS_CHECKED_CALL(drift, block->GetSize());
    r.trackerIsNull = MS_CHECKED_CALL(drift, block->GetTracker()) == nullptr;
    r.valid = MS_CHECKED_CALL(drift, block->IsValid());
    auto* data = static_cast<uint8_t*>(MS_CHECKED_CALL(drift, block->Lock()));
    if (data) {
        r.lockedZeroed = 1;
        for (int i = 0; i < 16; ++i)
            r.lockedZeroed &= data[i] == 0;
    }
    void* base = nullptr;
    void* part1 = nullptr;
    void* part2 = nullptr;
    // Takes a second lock. In HostMemBlock part1 starts at offset 0 and part2 at 4, after the
    // first part's 4 bytes. The closing null is cast to a pointer because the callee reads a
    // pointer-sized argument there.
    MS_CHECKED_VOID_CALL(drift, block->LockParts(&base, 4u, &part1, 6u, &part2, 0u, static_cast<void*>(nullptr)));
    r.partsBaseIsData = base != nullptr && base == data;
    r.part1Offset = static_cast<int32_t>(static_cast<uint8_t*>(part1) - static_cast<uint8_t*>(base));
    r.part2Offset = static_cast<int32_t>(static_cast<uint8_t*>(part2) - static_cast<uint8_t*>(base));
    // Only the low byte should count: 0x1A5 must fill with 0xA5.
    MS_CHECKED_VOID_CALL(drift, block->Fill(0x1A5));
    if (data) {
        r.filled = 1;
        for (int i = 0; i < 16; ++i)
            r.filled &= data[i] == 0xA5;
    }
    // Two locks are held here, so HostMemBlock refuses. Its first Unlock then answers 0, Free is
    // still refused, and the second Unlock answers 1.
    r.reallocLocked = MS_CHECKED_CALL(drift, block->ReAlloc(32, 0));
    r.unlockOuter = MS_CHECKED_CALL(drift, block->Unlock());
    r.freeLocked = MS_CHECKED_CALL(drift, block->Free());
    r.unlockLast = MS_CHECKED_CALL(drift, block->Unlock());
    r.reallocGrow = MS_CHECKED_CALL(drift, block->ReAlloc(32, 0));
    r.grownSize = MS_CHECKED_CALL(drift, block->GetSize());
    // Growing may move the memory, so the old data pointer is not used again and the block is
    // locked afresh.
    auto* grown = static_cast<uint8_t*>(MS_CHECKED_CALL(drift, block->Lock()));
    if (grown) {
        r.grownKeptAndZeroed = 1;
        for (int i = 0; i < 32; ++i)
            r.grownKeptAndZeroed &= grown[i] == (i < 16 ? 0xA5 : 0);
    }
    r.unlockGrown = MS_CHECKED_CALL(drift, block->Unlock());
    r.freed = MS_CHECKED_CALL(drift, block->Free());
    r.sizeAfterFree = MS_CHECKED_CALL(drift, block->GetSize());
    r.validAfterFree = MS_CHECKED_CALL(drift, block->IsValid());
    r.freeEmpty = MS_CHECKED_CALL(drift, block->Free());
    r.lockEmptyIsNull = MS_CHECKED_CALL(drift, block->Lock()) == nullptr;
    *out = r;
}
