#include "chain/SrvChain.h"

#include <new>
#include <optional>

#include "chain/SharedMutex.h"
#include "support/ExceptSetLastErr.h"
#include "support/Trace.h"

extern const wchar_t SRV_CHAIN_NAME[] = L"SrvChain";

namespace {

SrvChainEntry* head = nullptr;
LONG count = 0;

// Entries taken out of the chain while held, until their last hold is let go.
SrvChainEntry* leavingHead = nullptr;
LONG leavingCount = 0;

// A list of entries: the chain, or the entries leaving it.
struct EntryList {
    SrvChainEntry*& first;
    LONG& count;
};

EntryList Chain()
{
    return {head, count};
}
EntryList Leaving()
{
    return {leavingHead, leavingCount};
}

// Threads of this process exclude one another on this section as well as on
// the named chain lock. The chain itself is private to the process, so the
// section alone keeps it consistent; it is what lets the removals and the
// giving back of holds change the chain safely when the chain lock cannot be
// had (a page that ServicesDeInit ends must not stay findable, and a hold
// must always be given back).
class ChainSection {
public:
    ChainSection() { InitializeCriticalSection(&section); }
    ~ChainSection() { DeleteCriticalSection(&section); }
    ChainSection(const ChainSection&) = delete;
    ChainSection& operator=(const ChainSection&) = delete;

    void Enter() { EnterCriticalSection(&section); }
    void Leave() { LeaveCriticalSection(&section); }

private:
    CRITICAL_SECTION section;
};

ChainSection& Section()
{
    static ChainSection section;
    return section;
}

class SectionHold {
public:
    SectionHold() { Section().Enter(); }
    ~SectionHold() { Section().Leave(); }
    SectionHold(const SectionHold&) = delete;
    SectionHold& operator=(const SectionHold&) = delete;
};

// Opening a named mutex rewrites the last error even when it succeeds, so a
// chain operation puts the caller's back: only a failure of the operation
// itself (raised, and restored by its handler) leaves a code.
class LastErrorKeeper {
public:
    LastErrorKeeper() : callerError(GetLastError()) {}
    ~LastErrorKeeper() { SetLastError(callerError); }
    LastErrorKeeper(const LastErrorKeeper&) = delete;
    LastErrorKeeper& operator=(const LastErrorKeeper&) = delete;

private:
    DWORD callerError;
};

// The chain lock of the process: opened by the first operation that needs it
// and kept, since opening a named object costs more than waiting for it and
// releasing it; closed when the module is unloaded, with its static objects.
// Every process still opens the same named mutex, so a hold excludes them all.
// An operation that finds no opened lock opens it anew. Guarded by the section.
std::optional<CSharedMutex> processLock;

CSharedMutex* ProcessLock()
{
    if (!processLock || !processLock->Handle())
        processLock.emplace(SRV_CHAIN_NAME);
    return &*processLock;
}

// One chain operation: the process's section first, then the process's chain
// lock. Released in reverse order on every way out; the release also runs
// when the acquisition failed, and then finds no hold to give back. The
// caller's last error is taken before the section: the first use of the
// section sets it up, which rewrites the last error under Wine 8.
class ChainOperation {
public:
    ChainOperation() : lock(ProcessLock()), acquired(SrvChainAcquire(lock) != 0)
    {
        if (!acquired)
            Trace(L"the chain lock SHRMUT_%ls cannot be had: %ls, error %lu", SRV_CHAIN_NAME,
                  lock->Handle() ? L"waiting failed" : L"not opened", GetLastError());
    }
    ~ChainOperation() { SrvChainRelease(lock); }
    ChainOperation(const ChainOperation&) = delete;
    ChainOperation& operator=(const ChainOperation&) = delete;

    bool Acquired() const { return acquired; }

private:
    LastErrorKeeper lastError;
    SectionHold section;
    CSharedMutex* lock;
    bool acquired;
};

// Giving a hold back touches only this process's entries, which the section
// alone guards; it leaves the chain lock (a wait and a release of a kernel
// object) to the lookups, so that a message costs one of those.
class SectionOperation {
public:
    SectionOperation() = default;
    SectionOperation(const SectionOperation&) = delete;
    SectionOperation& operator=(const SectionOperation&) = delete;

private:
    LastErrorKeeper lastError;
    SectionHold section;
};

enum class Key { Page, PageWindow, DialogWindow };

bool Matches(const SrvChainEntry* entry, Key key, const void* value)
{
    switch (key) {
    case Key::Page:
        return entry->page == value;
    case Key::PageWindow:
        return entry->pageWindow == value;
    case Key::DialogWindow:
        return entry->dialogWindow == value;
    }
    return false;
}

// Visits at most count entries, so links that disagree with the count cannot
// make it run for ever. Run only inside a ChainOperation.
SrvChainEntry* Walk(const EntryList& list, Key key, const void* value)
{
    LONG visited = 0;
    for (SrvChainEntry* entry = list.first; entry;) {
        if (IsBadReadPtr(entry, sizeof(SrvChainEntry)))
            return nullptr;
        if (Matches(entry, key, value)) {
            // Finds by page hand the entry out for writing its window fields.
            if (key == Key::Page && IsBadWritePtr(entry, sizeof(SrvChainEntry)))
                return nullptr;
            return entry;
        }
        entry = entry->next;
        if (++visited >= list.count)
            return nullptr;
    }
    return nullptr;
}

// The entry whose next is entry; entry itself when it is the first; else null.
SrvChainEntry* Predecessor(const EntryList& list, SrvChainEntry* entry)
{
    if (entry == list.first)
        return entry;
    const LONG snapshot = list.count;
    LONG visited = 0;
    for (SrvChainEntry* current = list.first; current && current != entry;) {
        if (IsBadReadPtr(current, sizeof(SrvChainEntry)))
            return nullptr;
        if (current->next == entry)
            return current;
        current = current->next;
        if (++visited >= snapshot)
            return nullptr;
    }
    return nullptr;
}

// Takes entry out of the list: the count afterwards, or -1 when entry has no
// predecessor there (the list is unchanged). Raises 87 when the predecessor
// cannot be written.
LONG Unlink(const EntryList& list, SrvChainEntry* entry)
{
    SrvChainEntry* const predecessor = Predecessor(list, entry);
    if (!predecessor) {
        Trace(L"the chain entry of page %p cannot be taken out: its list does not lead to it", entry->page);
        return -1;
    }
    if (IsBadWritePtr(predecessor, sizeof(SrvChainEntry))) {
        Trace(L"the chain entry of page %p cannot be taken out: the entry before it is not writable", entry->page);
        RaiseLastError(ERROR_INVALID_PARAMETER);
    }
    if (entry == list.first)
        list.first = entry->next;
    else
        predecessor->next = entry->next;
    return InterlockedDecrement(&list.count);
}

// An entry just taken out of the chain: freed at once when nothing holds it
// (true), else kept among the leaving entries for its last hold to free.
bool Dispose(SrvChainEntry* entry, LONG why)
{
    if (entry->holds == 0) {
        delete entry;
        return true;
    }
    entry->leaving = why;
    entry->next = leavingHead;
    leavingHead = entry;
    InterlockedIncrement(&leavingCount);
    return false;
}

// A null window is the mark of an unbound entry, never a window of its own.
SrvChainEntry* FindByWindowKey(Key key, HWND window)
{
    if (!window)
        return nullptr;
    CLastErrorOnFailure lastError;
    try {
        ChainOperation operation;
        if (!operation.Acquired())
            RaiseLastError(ERROR_NOT_ENOUGH_MEMORY);
        return Walk(Chain(), key, window);
    } catch (...) {
        lastError.Caught();
        return nullptr;
    }
}

}  // namespace

int SrvChainAcquire(CSharedMutex* mutex)
{
    CLastErrorOnFailure lastError;
    try {
        return mutex && mutex->Lock() == 0 ? 1 : 0;
    } catch (...) {
        lastError.Caught();
        return 0;
    }
}

int SrvChainRelease(CSharedMutex* mutex)
{
    CLastErrorOnFailure lastError;
    try {
        return mutex && mutex->Unlock() == 0 ? 1 : 0;
    } catch (...) {
        lastError.Caught();
        return 0;
    }
}

int SrvChainAdd(CServicesPage* page)
{
    CLastErrorOnFailure lastError;
    try {
        ChainOperation operation;
        if (!operation.Acquired())
            RaiseLastError(ERROR_NOT_ENOUGH_MEMORY);
        SrvChainEntry* entry = new (std::nothrow) SrvChainEntry;
        if (!entry)
            return 0;
        entry->next = head;
        entry->pageWindow = nullptr;
        entry->dialogWindow = nullptr;
        entry->page = page;
        entry->holds = 0;
        entry->leaving = 0;
        head = entry;
        return InterlockedIncrement(&count);
    } catch (...) {
        lastError.Caught();
        return 0;
    }
}

// The removals go on without the chain lock when it cannot be had: the
// process's section still keeps every other thread of the process out of the
// chain, and the entry must go, since its page is being destroyed.
int SrvChainRemove(CServicesPage* page)
{
    CLastErrorOnFailure lastError;
    try {
        ChainOperation operation;
        SrvChainEntry* const entry = Walk(Chain(), Key::Page, page);
        if (!entry)
            return -1;
        const LONG left = Unlink(Chain(), entry);
        if (left < 0)
            return -1;
        Dispose(entry, SRV_LEAVING_REMOVED);
        return left;
    } catch (...) {
        lastError.Caught();
        return -1;
    }
}

int SrvChainRetire(CServicesPage* page, CServicesPage** destroyNow)
{
    *destroyNow = nullptr;
    CLastErrorOnFailure lastError;
    try {
        ChainOperation operation;
        SrvChainEntry* const entry = Walk(Chain(), Key::Page, page);
        if (!entry)
            return 0;
        if (Unlink(Chain(), entry) < 0)
            RaiseLastError(ERROR_INVALID_PARAMETER);
        CServicesPage* const retired = entry->page;
        if (Dispose(entry, SRV_LEAVING_RETIRED))
            *destroyNow = retired;
        return 1;
    } catch (...) {
        lastError.Caught();
        return -1;
    }
}

SrvChainEntry* SrvChainFindByPage(CServicesPage* page)
{
    CLastErrorOnFailure lastError;
    try {
        ChainOperation operation;
        return operation.Acquired() ? Walk(Chain(), Key::Page, page) : nullptr;
    } catch (...) {
        lastError.Caught();
        return nullptr;
    }
}

SrvChainEntry* SrvChainFindByWindow(HWND window)
{
    return FindByWindowKey(Key::PageWindow, window);
}

SrvChainEntry* SrvChainFindByDialog(HWND window)
{
    return FindByWindowKey(Key::DialogWindow, window);
}

namespace {

// A hold needs an entry it can write its count into.
SrvChainEntry* Hold(Key key, HWND window)
{
    if (!window)
        return nullptr;
    CLastErrorOnFailure lastError;
    try {
        ChainOperation operation;
        if (!operation.Acquired())
            RaiseLastError(ERROR_NOT_ENOUGH_MEMORY);
        SrvChainEntry* entry = Walk(Chain(), key, window);
        // A task dialog open when its page was retired still reaches the page
        // until the task is over.
        if (!entry && key == Key::DialogWindow)
            entry = Walk(Leaving(), key, window);
        if (!entry || IsBadWritePtr(entry, sizeof(SrvChainEntry)))
            return nullptr;
        InterlockedIncrement(&entry->holds);
        return entry;
    } catch (...) {
        lastError.Caught();
        return nullptr;
    }
}

// Where a page's entry is looked for when one of its window fields is set:
// in the chain only, or also among the entries that left it while held.
enum class Reach { Chain, AlsoLeaving };

// The page's entry, for setting one of its window fields. Silently null
// without the chain lock, like the find by page. An entry that left the chain
// is still held, so its page lives and no other page can have its address;
// the chain is walked first all the same.
template <class Change>
int ChangeEntry(CServicesPage* page, Reach reach, Change change)
{
    if (!page)
        return 0;
    CLastErrorOnFailure lastError;
    try {
        ChainOperation operation;
        if (!operation.Acquired())
            return 0;
        SrvChainEntry* entry = Walk(Chain(), Key::Page, page);
        if (!entry && reach == Reach::AlsoLeaving)
            entry = Walk(Leaving(), Key::Page, page);
        return entry && change(entry) ? 1 : 0;
    } catch (...) {
        lastError.Caught();
        return 0;
    }
}

}  // namespace

SrvChainEntry* SrvChainHoldByWindow(HWND window)
{
    return Hold(Key::PageWindow, window);
}

SrvChainEntry* SrvChainHoldByDialog(HWND window)
{
    return Hold(Key::DialogWindow, window);
}

// Needs no chain lock, so a hold is always given back.
CServicesPage* SrvChainLetGo(SrvChainEntry* entry)
{
    if (!entry)
        return nullptr;
    CLastErrorOnFailure lastError;
    try {
        SectionOperation operation;
        if (InterlockedDecrement(&entry->holds) > 0 || entry->leaving == 0)
            return nullptr;
        // An entry that cannot be unlinked stays, and so does its page.
        if (Unlink(Leaving(), entry) < 0)
            return nullptr;
        CServicesPage* const page = entry->leaving == SRV_LEAVING_RETIRED ? entry->page : nullptr;
        delete entry;
        return page;
    } catch (...) {
        lastError.Caught();
        return nullptr;
    }
}

namespace {

// A window field is set once: a second window for the same page is refused.
int SetWindowOnce(CServicesPage* page, Reach reach, HWND SrvChainEntry::*field, HWND window)
{
    return ChangeEntry(page, reach, [field, window](SrvChainEntry* entry) {
        if (entry->*field)
            return false;
        entry->*field = window;
        return true;
    });
}

}  // namespace

// A page that left the chain is never bound to a window again; but a task
// that runs on it when it left goes on, and records each of its dialogs.
int SrvChainBind(CServicesPage* page, HWND window)
{
    return SetWindowOnce(page, Reach::Chain, &SrvChainEntry::pageWindow, window);
}

int SrvChainRecordDialog(CServicesPage* page, HWND dialog)
{
    return SetWindowOnce(page, Reach::AlsoLeaving, &SrvChainEntry::dialogWindow, dialog);
}

int SrvChainClearDialog(CServicesPage* page)
{
    return ChangeEntry(page, Reach::AlsoLeaving, [](SrvChainEntry* entry) {
        entry->dialogWindow = nullptr;
        return true;
    });
}

SrvChainEntry* SrvChainHead()
{
    return head;
}

LONG SrvChainCount()
{
    return count;
}

LONG SrvChainLeavingCount()
{
    return leavingCount;
}

void SrvChainCloseLock()
{
    try {
        const SectionOperation operation;
        processLock.reset();
    } catch (...) {
    }
}
