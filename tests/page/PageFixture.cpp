/*
 * Loads services.dll on the first call and keeps that handle for later ones, ends pages through
 * DeletingDestructor(1), and ties a page's place in the chain to a ChainEntry's lifetime.
 */
#include "PageFixture.h"

#include "ProgramFolder.h"
#include "chain/SrvChain.h"
#include "page/ServicesPage.h"

HINSTANCE ServicesInstance()
{
    static HINSTANCE instance = LoadLibraryW(FileBesideProgram(L"services.dll").c_str());
    return instance;
}

void PageDeleter::operator()(CServicesPage* page) const
{
    if (page)
        page->DeletingDestructor(1);
}

ChainEntry::ChainEntry(CServicesPage* page) : page_(page)
{
    SrvChainAdd(page);
}

ChainEntry::~ChainEntry()
{
    SrvChainRemove(page_);
}
