#pragma once
#include <windows.h>

class CServicesPage;
struct SrvChainEntry;

// Owns one hold on a page's chain entry (SrvChainHoldByWindow or
// SrvChainHoldByDialog) for the length of a call into the page, and gives it
// back at the end. When ServicesDeInit retired the page meanwhile and this was
// its last hold, the page is destroyed here, after the call. The thread's last
// error is the call's, whatever the giving back does.
class CPageHold {
public:
    explicit CPageHold(SrvChainEntry* heldEntry) : entry(heldEntry) {}
    ~CPageHold();
    CPageHold(const CPageHold&) = delete;
    CPageHold& operator=(const CPageHold&) = delete;

    // The held page, or null when nothing was held.
    CServicesPage* Page() const;

private:
    SrvChainEntry* entry;
};

// Slot 0 with the delete flag; a failure inside is caught and ignored.
void DestroyPage(CServicesPage* page);
