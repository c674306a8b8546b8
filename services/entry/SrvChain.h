#pragma once
#include <windows.h>

class CServicesPage;
class CSharedMutex;

// The chain of live pages of this process. An entry ties a page to the window
// it is bound to and to the task dialog it opened last.
struct SrvChainEntry {
    SrvChainEntry* next;
    HWND pageWindow;
    HWND dialogWindow;
    CServicesPage* page;
};
static_assert(sizeof(SrvChainEntry) == 16, "four 32-bit fields");

extern const wchar_t SRV_CHAIN_NAME[];   // "SrvChain": the chain lock is "SHRMUT_SrvChain"

int SrvChainAcquire(CSharedMutex* mutex);
int SrvChainRelease(CSharedMutex* mutex);
int SrvChainAdd(CServicesPage* page);
int SrvChainRemove(CServicesPage* page);
SrvChainEntry* SrvChainFindByPage(CServicesPage* page);
SrvChainEntry* SrvChainFindByWindow(HWND window);
SrvChainEntry* SrvChainFindByDialog(HWND window);

// For tests: the head and the count of the chain.
SrvChainEntry* SrvChainHead();
LONG SrvChainCount();
