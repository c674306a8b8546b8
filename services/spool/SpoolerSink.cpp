#include "page/HostServicesPage.h"
#include "spool/OutputSink.h"

CSpoolerSink::CSpoolerSink(CHostServicesPage* page_) : fixedB(8), page(page_) {}

void* __thiscall CSpoolerSink::DeletingDestructor(unsigned flags)
{
    this->~CSpoolerSink();
    if (flags & 1)
        ::operator delete(this);
    return this;
}

// The renderer is never told of a spooler failure: the later writes of a
// failed or cancelled job fail in turn, and the job's own end reports it.
int __thiscall CSpoolerSink::WriteRaw(const uint8_t* bytes, DWORD length)
{
    try {
        page->WriteToJob(bytes, length);
    } catch (...) {
    }
    return 1;
}

int __thiscall CSpoolerSink::FlushRaw(const uint8_t* bytes, DWORD length, DWORD reserved)
{
    try {
        page->FlushToJob(bytes, length, reserved);
    } catch (...) {
    }
    return 1;
}
