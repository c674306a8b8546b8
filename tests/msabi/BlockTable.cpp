// The memory block table is shared with the host: the module calls the host's
// block through it, and a host may call the module's. The same sequence of the
// ten operations runs with each compiler as caller on each compiler's block.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>

#include "StackDrift.h"
#include "StandIns.h"
#include "support/MemBlock.h"

namespace {

// The module's side of the sequence that mshost.dll's MsDriveBlock runs.
MsBlockDrive DriveFromModule(CMemBlock* block)
{
    // Starts at zero, so a check that is skipped, as when Lock gives null, reads as failed.
    MsBlockDrive r = {};
    // One counter shared by all the calls below; the contract expects it to end at 0 on 32-bit.
    uint32_t& drift = r.stackDrift;
    r.alloc = CHECKED_CALL(drift, block->Alloc(16, 5, 0, 0));
    r.size = CHECKED_CALL(drift, block->GetSize());
    r.trackerIsNull = CHECKED_CALL(drift, block->GetTracker()) == nullptr;
    r.valid = CHECKED_CALL(drift, block->IsValid());
    auto* data = static_cast<uint8_t*>(CHECKED_CALL(drift, block->Lock()));
    if (data) {
        r.lockedZeroed = 1;
        // One nonzero byte clears the flag for good.
        for (int i = 0; i < 16; ++i)
            r.lockedZeroed &= data[i] == 0;
    }
    void* base = nullptr;
    void* part1 = nullptr;
    void* part2 = nullptr;
    // Takes a second lock on top of the Lock above, which the unlock steps below depend on. Parts
    // of 4 and 6 bytes should start at offsets 0 and 4, within the 16.
    CHECKED_VOID_CALL(drift, block->LockParts(&base, 4u, &part1, 6u, &part2, 0u, static_cast<void*>(nullptr)));
    r.partsBaseIsData = base != nullptr && base == data;
    r.part1Offset = static_cast<int32_t>(static_cast<uint8_t*>(part1) - static_cast<uint8_t*>(base));
    r.part2Offset = static_cast<int32_t>(static_cast<uint8_t*>(part2) - static_cast<uint8_t*>(base));
    // Wider than a byte on purpose: 0x1A5 & 0xFF is 0xA5, the value looked for below.
    CHECKED_VOID_CALL(drift, block->Fill(0x1A5));
    if (data) {
        r.filled = 1;
        for (int i = 0; i < 16; ++i)
            r.filled &= data[i] == 0xA5;
    }
    // Tried with two locks held. It must be refused, or data would no longer be known to point at
    // the block.
    r.reallocLocked = CHECKED_CALL(drift, block->ReAlloc(32, 0));
    // Goes from two locks to one and answers 0; Free is then refused because of the one left. The
    // next Unlock answers 1, and only after it can ReAlloc succeed.
    r.unlockOuter = CHECKED_CALL(drift, block->Unlock());
    r.freeLocked = CHECKED_CALL(drift, block->Free());
    r.unlockLast = CHECKED_CALL(drift, block->Unlock());
    r.reallocGrow = CHECKED_CALL(drift, block->ReAlloc(32, 0));
    r.grownSize = CHECKED_CALL(drift, block->GetSize());
    // Locked afresh, because growing may move the block; data is not used from here on.
    auto* grown = static_cast<uint8_t*>(CHECKED_CALL(drift, block->Lock()));
    if (grown) {
        r.grownKeptAndZeroed = 1;
        // Bytes 0 to 15 keep the 0xA5 of Fill, and bytes 16 to 31 must be zero although ReAlloc
        // was not followed by a Fill.
        for (int i = 0; i < 32; ++i)
            r.grownKeptAndZeroed &= grown[i] == (i < 16 ? 0xA5 : 0);
    }
    r.unlockGrown = CHECKED_CALL(drift, block->Unlock());
    r.freed = CHECKED_CALL(drift, block->Free());
    // From here the block is empty: size 0, not valid, a second Free answers -104 rather than the
    // -102 of a locked block, and Lock gives null.
    r.sizeAfterFree = CHECKED_CALL(drift, block->GetSize());
    r.validAfterFree = CHECKED_CALL(drift, block->IsValid());
    r.freeEmpty = CHECKED_CALL(drift, block->Free());
    r.lockEmptyIsNull = CHECKED_CALL(drift, block->Lock()) == nullptr;
    return r;
}

void ExpectBlockContract(const MsBlockDrive& r, const char* who)
{
    // Names the caller and block pairing in each failure, since all four share these checks. They
    // are EXPECTs, so one run shows every difference.
    SCOPED_TRACE(who);
    EXPECT_EQ(0, r.alloc) << "Alloc(16, 5) succeeds";
    EXPECT_EQ(16u, r.size) << "GetSize after Alloc";
    EXPECT_EQ(1u, r.trackerIsNull) << "GetTracker answers null";
    // Only bit 0 is compared for a live block; other bits may differ. An empty block must answer
    // exactly 0.
    EXPECT_EQ(1, r.valid & 1) << "IsValid reports bit 0 for a live block";
    EXPECT_EQ(1u, r.lockedZeroed) << "Lock gives the block's 16 zeroed bytes";
    EXPECT_EQ(1u, r.partsBaseIsData) << "LockParts stores the data address at base";
    EXPECT_EQ(0, r.part1Offset) << "the first part starts at the data";
    EXPECT_EQ(4, r.part2Offset) << "the second part follows the first 4 bytes";
    EXPECT_EQ(1u, r.filled) << "Fill(0x1A5) writes its low byte 0xA5";
    EXPECT_EQ(-102, r.reallocLocked) << "ReAlloc refused while locked";
    EXPECT_EQ(0, r.unlockOuter) << "Unlock: one lock remains (32-bit FALSE)";
    EXPECT_EQ(-102, r.freeLocked) << "Free refused while locked";
    EXPECT_EQ(1, r.unlockLast) << "the last Unlock answers TRUE";
    EXPECT_EQ(0, r.reallocGrow) << "ReAlloc(32) when unlocked";
    EXPECT_EQ(32u, r.grownSize) << "GetSize after growing";
    EXPECT_EQ(1u, r.grownKeptAndZeroed) << "old bytes kept, added bytes zeroed by the stored flags";
    EXPECT_EQ(1, r.unlockGrown) << "Unlock after the second Lock";
    EXPECT_EQ(0, r.freed) << "Free of an unlocked block";
    EXPECT_EQ(0u, r.sizeAfterFree) << "GetSize after Free";
    EXPECT_EQ(0, r.validAfterFree) << "IsValid of an empty block";
    EXPECT_EQ(-104, r.freeEmpty) << "Free of an empty block";
    EXPECT_EQ(1u, r.lockEmptyIsNull) << "Lock of an empty block gives null";
#if !defined(_WIN64)
    // x64 has no stack-drift check: the caller always removes its own arguments.
    EXPECT_EQ(0u, r.stackDrift) << "every call left the caller's stack pointer where it was";
#endif
}

}  // namespace

// Two mixed pairings and two baselines. When a mixed one fails and both baselines pass, the fault
// lies between the compilers and not in either block.
TEST(BlockTable, BothCompilersCallBothCompilersBlocks)
{
    MsHost host;
    ASSERT_TRUE(host.Loaded()) << "mshost.dll beside the test program, with its exports";

    {
        CMemBlock moduleBlock;
        MsBlockDrive drive = {};
        host.driveBlock(&moduleBlock, &drive);
        ExpectBlockContract(drive, "Microsoft-built caller, module's CMemBlock");
    }
    {
        void* hostBlock = host.createBlock();
        ASSERT_NE(nullptr, hostBlock);
        // The cast makes the module's compiler call the foreign object as its own class, which
        // works only while both agree on the layout and the order of the functions.
        ExpectBlockContract(DriveFromModule(static_cast<CMemBlock*>(hostBlock)),
                            "module's caller, Microsoft-built host block");
        // Given back to the DLL that created it; the module's side must not delete it.
        host.destroyBlock(hostBlock);
    }
    {
        void* hostBlock = host.createBlock();
        ASSERT_NE(nullptr, hostBlock);
        MsBlockDrive drive = {};
        host.driveBlock(hostBlock, &drive);
        ExpectBlockContract(drive, "Microsoft-built caller, its own block (the baseline)");
        host.destroyBlock(hostBlock);
    }
    {
        // Needs no release: the sequence ends with the block freed, and the object goes with its
        // scope.
        CMemBlock moduleBlock;
        ExpectBlockContract(DriveFromModule(&moduleBlock), "module's caller, its own block (the baseline)");
    }
}
