#pragma once
#include <windows.h>

#include <memory>

#include "TestHost.h"

class CServicesPage;

// The real services.dll, loaded once: the task dialogs are created with its
// instance, as ServicesInit hands it to the host, and take their bitmaps from it.
HINSTANCE ServicesInstance();

// Owns a page the way ServicesDeInit ends it: slot 0 with the delete flag.
struct PageDeleter {
    void operator()(CServicesPage* page) const;
};
template <class Page>
using PagePtr = std::unique_ptr<Page, PageDeleter>;

// A page of class Page built from the host's records, as ServicesInit builds one.
template <class Page>
PagePtr<Page> MakePage(TestHostRecords& records, DWORD primeEnabled = 1, DWORD noticeEnabled = 0)
{
    return PagePtr<Page>(new Page(records.Resources(), records.Params(), records.Settings(), ServicesInstance(),
                                  primeEnabled, noticeEnabled));
}

// A page in the page chain for the life of this object.
class ChainEntry {
public:
    explicit ChainEntry(CServicesPage* page);
    ~ChainEntry();
    ChainEntry(const ChainEntry&) = delete;
    ChainEntry& operator=(const ChainEntry&) = delete;

private:
    CServicesPage* page_;
};
