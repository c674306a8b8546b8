#pragma once

#include <windows.h>

// One pointer for each thread, in a TLS index of the system's (TlsAlloc),
// owned for the life of the module.
//
// The module is loaded by LoadLibrary into hosts it does not know, so it
// keeps no compiler thread_local: under the arm64 Wine 8 (Debian 8.0~repack-4,
// ELF builtins) implicit TLS reads the TEB through x18, which that Wine's code
// does not keep, and the first access after a system call faults.
//
// Reading the slot leaves the thread's last error as it was (TlsGetValue sets
// it to 0 on success), since callers read the error of the call before. When
// no index could be had, every thread reads nullptr and a write is dropped.
class CThreadSlot final {
public:
    CThreadSlot() : index_(TlsAlloc()) {}
    ~CThreadSlot()
    {
        if (index_ != TLS_OUT_OF_INDEXES)
            TlsFree(index_);
    }
    CThreadSlot(const CThreadSlot&) = delete;
    CThreadSlot& operator=(const CThreadSlot&) = delete;

    void* Get() const
    {
        if (index_ == TLS_OUT_OF_INDEXES)
            return nullptr;
        const DWORD error = GetLastError();
        void* value = TlsGetValue(index_);
        SetLastError(error);
        return value;
    }

    void Set(void* value) const
    {
        if (index_ == TLS_OUT_OF_INDEXES)
            return;
        const DWORD error = GetLastError();
        TlsSetValue(index_, value);
        SetLastError(error);
    }

private:
    const DWORD index_;
};
