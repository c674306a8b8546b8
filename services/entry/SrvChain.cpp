#include "entry/SrvChain.h"

#include <new>

#include "entry/SharedMutex.h"
#include "support/ExceptSetLastErr.h"

extern const wchar_t SRV_CHAIN_NAME[] = L"SrvChain";

namespace {

SrvChainEntry* head = nullptr;
LONG count = 0;

// Threads of this process exclude one another on this section as well as on
// the named chain lock. The chain itself is private to the process, so the
// section alone keeps it consistent; it is what lets SrvChainRemove unlink an
// entry safely when the chain lock cannot be had (a page that ServicesDeInit
// destroyed must not stay findable).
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

// One chain operation: the process's section first, then the chain lock,
// opened for this operation only. Released and closed in reverse order on
// every way out; the release also runs when the acquisition failed, and then
// finds no hold to give back.
class ChainOperation {
public:
    ChainOperation() : lock(SRV_CHAIN_NAME), acquired(SrvChainAcquire(&lock) != 0) {}
    ~ChainOperation() { SrvChainRelease(&lock); }
    ChainOperation(const ChainOperation&) = delete;
    ChainOperation& operator=(const ChainOperation&) = delete;

    bool Acquired() const { return acquired; }

private:
    SectionHold section;
    LastErrorKeeper lastError;
    CSharedMutex lock;
    bool acquired;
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
SrvChainEntry* Walk(Key key, const void* value)
{
    LONG visited = 0;
    for (SrvChainEntry* entry = head; entry;) {
        if (IsBadReadPtr(entry, sizeof(SrvChainEntry)))
            return nullptr;
        if (Matches(entry, key, value)) {
            // Finds by page hand the entry out for writing its window fields.
            if (key == Key::Page && IsBadWritePtr(entry, sizeof(SrvChainEntry)))
                return nullptr;
            return entry;
        }
        entry = entry->next;
        if (++visited >= count)
            return nullptr;
    }
    return nullptr;
}

// The entry whose next is entry; entry itself when it is the head; else null.
SrvChainEntry* Predecessor(SrvChainEntry* entry)
{
    if (entry == head)
        return entry;
    const LONG snapshot = count;
    LONG visited = 0;
    for (SrvChainEntry* current = head; current && current != entry;) {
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

// A null window is the mark of an unbound entry, never a window of its own.
SrvChainEntry* FindByWindowKey(Key key, HWND window)
{
    if (!window)
        return nullptr;
    try {
        ChainOperation operation;
        if (!operation.Acquired())
            RaiseLastError(ERROR_NOT_ENOUGH_MEMORY);
        return Walk(key, window);
    } catch (...) {
        RestoreLastError();
        return nullptr;
    }
}

}  // namespace

int SrvChainAcquire(CSharedMutex* mutex)
{
    try {
        return mutex && mutex->Lock() == 0 ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int SrvChainRelease(CSharedMutex* mutex)
{
    try {
        return mutex && mutex->Unlock() == 0 ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int SrvChainAdd(CServicesPage* page)
{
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
        head = entry;
        return InterlockedIncrement(&count);
    } catch (...) {
        RestoreLastError();
        return 0;
    }
}

// Goes on without the chain lock when it cannot be had: the process's section
// still keeps every other thread of the process out of the chain, and the
// entry must go, since its page is already destroyed.
int SrvChainRemove(CServicesPage* page)
{
    try {
        ChainOperation operation;
        SrvChainEntry* const entry = Walk(Key::Page, page);
        if (!entry)
            return -1;
        SrvChainEntry* const predecessor = Predecessor(entry);
        if (!predecessor)
            return -1;
        if (IsBadWritePtr(predecessor, sizeof(SrvChainEntry)))
            RaiseLastError(ERROR_INVALID_PARAMETER);
        if (entry == head)
            head = entry->next;
        else
            predecessor->next = entry->next;
        delete entry;
        return InterlockedDecrement(&count);
    } catch (...) {
        RestoreLastError();
        return -1;
    }
}

SrvChainEntry* SrvChainFindByPage(CServicesPage* page)
{
    try {
        ChainOperation operation;
        return operation.Acquired() ? Walk(Key::Page, page) : nullptr;
    } catch (...) {
        RestoreLastError();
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

SrvChainEntry* SrvChainHead()
{
    return head;
}

LONG SrvChainCount()
{
    return count;
}
