#pragma once
#include <windows.h>

class CServicesPage;
class CSharedMutex;

// The chain of live pages of this process. An entry ties a page to the window
// it is bound to and to the task dialog it opened last.
//
// A host may run its sheets on several threads, and a page's handler runs
// modal dialogs for a long time, so no lock is held across a call into a
// page. Instead a call takes a hold on the page's entry under the chain lock
// and lets it go when it returns. An entry taken out of the chain while held
// waits, out of every lookup but the one by dialog window, until its last
// hold is let go: its page outlives the calls that use it, and the task
// running on it still records, clears and reaches its task dialogs until
// the task is over.
struct SrvChainEntry {
    SrvChainEntry* next;
    HWND pageWindow;
    HWND dialogWindow;
    CServicesPage* page;
    LONG holds;    // calls that use the page at this moment
    LONG leaving;  // SRV_LEAVING_*: 0 while the entry is in the chain
};
static_assert(sizeof(SrvChainEntry) == (sizeof(void*) == 8 ? 40 : 24),
              "four pointer-sized fields and two 32-bit counts");

// Why an entry left the chain while it was held: taken out by SrvChainRemove
// (the page is its caller's), or retired by ServicesDeInit (the last hold
// hands the page over to be destroyed).
enum : LONG {
    SRV_LEAVING_REMOVED = 1,
    SRV_LEAVING_RETIRED = 2,
};

extern const wchar_t SRV_CHAIN_NAME[];  // "SrvChain": the chain lock is "SHRMUT_SrvChain"

int SrvChainAcquire(CSharedMutex* mutex);
int SrvChainRelease(CSharedMutex* mutex);
int SrvChainAdd(CServicesPage* page);
int SrvChainRemove(CServicesPage* page);

// The entry itself, for a caller that no other thread can race: a test, or
// code that holds the entry already.
SrvChainEntry* SrvChainFindByPage(CServicesPage* page);
SrvChainEntry* SrvChainFindByWindow(HWND window);
SrvChainEntry* SrvChainFindByDialog(HWND window);

// The entry bound to a page window, or recording a task dialog, with a hold
// taken on it; null when there is none (last error 8 when the chain lock
// cannot be had). Every hold is let go with SrvChainLetGo.
SrvChainEntry* SrvChainHoldByWindow(HWND window);
SrvChainEntry* SrvChainHoldByDialog(HWND window);
// Gives a hold back. Returns the page to destroy when the entry was retired
// and this was its last hold, else null.
CServicesPage* SrvChainLetGo(SrvChainEntry* entry);

// The window fields, written under the chain lock. Bind: 1 when the page's
// entry was unbound and is now bound to window; 0 when the page has no entry
// in the chain or is bound already. RecordDialog: the same for the dialog
// window; ClearDialog: 1 when the page's entry was found and its dialog
// window cleared, else 0. These two also reach an entry that left the chain
// while held.
int SrvChainBind(CServicesPage* page, HWND window);
int SrvChainRecordDialog(CServicesPage* page, HWND dialog);
int SrvChainClearDialog(CServicesPage* page);

// Takes the page's entry out of the chain before the page is destroyed. 1
// when it left: *destroyNow receives the page when nothing holds it, else
// null (the last hold hands the page over). 0 when the page has no entry. -1
// when the entry could not be taken out (last error 87): the page must live
// on, since the entry still points at it.
int SrvChainRetire(CServicesPage* page, CServicesPage** destroyNow);

// For tests: the head and the count of the chain, and the number of entries
// that left it while held; and closing the process's handle of the chain lock,
// which the first chain operation opens and keeps until the module is
// unloaded (the next operation opens it again).
SrvChainEntry* SrvChainHead();
LONG SrvChainCount();
LONG SrvChainLeavingCount();
void SrvChainCloseLock();
