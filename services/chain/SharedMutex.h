#pragma once
#include <windows.h>

enum : int {
    SM_E_FAILED = -2821,
    SM_E_HELD = -2822,
    SM_S_STILL_HELD = 2823,
};

// A named Win32 mutex, "SHRMUT_<name>", held for the length of one operation.
// Every process that loads the module opens the same kernel object. Final:
// its destructor is not virtual, so nothing may derive from it.
class CSharedMutex final {
public:
    explicit CSharedMutex(const wchar_t* name);
    ~CSharedMutex();
    CSharedMutex(const CSharedMutex&) = delete;
    CSharedMutex& operator=(const CSharedMutex&) = delete;

    virtual int Lock();
    virtual int Unlock();

    unsigned HoldCount() const { return holdCount; }
    HANDLE Handle() const { return mutex; }

private:
    int Close();

    unsigned holdCount;
    HANDLE mutex;
};
