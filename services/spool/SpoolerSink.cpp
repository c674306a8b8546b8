#include "spool/OutputSink.h"
#include "spool/RawJob.h"

CSpoolerSink::CSpoolerSink() : fixedB(8), job(nullptr) {}

void* __thiscall CSpoolerSink::DeletingDestructor(unsigned flags)
{
    this->~CSpoolerSink();
    if (flags & 1)
        ::operator delete(this);
    return this;
}

// The renderer is never told of a spooler failure: the job keeps it, refuses
// every later write, and is aborted when it finishes.
int __thiscall CSpoolerSink::WriteRaw(const uint8_t* bytes, DWORD length)
{
    try {
        if (job)
            job->Write(bytes, length);
    } catch (...) {
    }
    return 1;
}

int __thiscall CSpoolerSink::FlushRaw(const uint8_t* bytes, DWORD length, DWORD)
{
    try {
        if (job)
            job->Flush(bytes, length);
    } catch (...) {
    }
    return 1;
}
