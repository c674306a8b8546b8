#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "chain/SrvChain.h"

// Tests of the page chain of this process. Pages are only keys to the chain
// (it never follows them), so addresses of a small array stand in for them;
// windows are plain values. Every page added is removed again afterwards.
class ChainTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, SrvChainCount()) << "the chain starts empty"; }
    void TearDown() override
    {
        for (CServicesPage* page : added) {
            while (SrvChainRemove(page) >= 0) {
            }
        }
    }

    static CServicesPage* Page(int index) { return reinterpret_cast<CServicesPage*>(&keys[index]); }
    static HWND Window(int index) { return reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x10000 + 16 * index)); }

    CServicesPage* Add(int index)
    {
        added.push_back(Page(index));
        const LONG before = SrvChainCount();
        EXPECT_EQ(before + 1, SrvChainAdd(Page(index))) << "SrvChainAdd answers the new count";
        return Page(index);
    }

    // The pages from the head on, following the links (at most 8).
    static std::vector<CServicesPage*> Order()
    {
        std::vector<CServicesPage*> pages;
        for (SrvChainEntry* entry = SrvChainHead(); entry && pages.size() < 8; entry = entry->next)
            pages.push_back(entry->page);
        return pages;
    }

    std::vector<CServicesPage*> added;

private:
    static inline char keys[8] = {};
};

// A page of memory holding one entry, readable only or not accessible.
class GuardedEntry {
public:
    GuardedEntry(const SrvChainEntry& entry, DWORD protection)
        : memory(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))
    {
        *static_cast<SrvChainEntry*>(memory) = entry;
        DWORD old = 0;
        VirtualProtect(memory, 4096, protection, &old);
    }
    ~GuardedEntry() { VirtualFree(memory, 0, MEM_RELEASE); }
    SrvChainEntry* Get() const { return static_cast<SrvChainEntry*>(memory); }

private:
    void* memory;
};
