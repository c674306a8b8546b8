// CSpoolerSink members (spool/OutputSink.h): the packet sink writing into the open spooler job.
#include "spool/OutputSink.h"
#include "spool/RawJob.h"
#include "support/DeletingDestructor.h"

CSpoolerSink::CSpoolerSink() : fixedB(8), job(nullptr) {}

DEFINE_DELETING_DESTRUCTOR(CSpoolerSink)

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
