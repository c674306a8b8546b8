#include "chain/SharedMutex.h"

#include <cstdarg>

namespace {

constexpr int NAME_CAPACITY = 128;
const wchar_t NAME_FORMAT[] = L"SHRMUT_%s";
// The prefix takes 7 of the 128 units and the terminator one.
constexpr int LONGEST_NAME = NAME_CAPACITY - 8;

void FormatName(wchar_t* buffer, const wchar_t* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    wvsprintfW(buffer, format, arguments);
    va_end(arguments);
}

}  // namespace

CSharedMutex::CSharedMutex(const wchar_t* name) : holdCount(0), mutex(nullptr)
{
    // wvsprintfW knows nothing of our buffer's size: a name that does not fit
    // leaves the object without a mutex rather than overrunning the buffer.
    if (!name || IsBadReadPtr(name, sizeof(wchar_t)) || lstrlenW(name) > LONGEST_NAME)
        return;
    wchar_t fullName[NAME_CAPACITY] = {};
    FormatName(fullName, NAME_FORMAT, name);
    // Opens the mutex when another process created it first; on failure the
    // handle stays null and every Lock fails.
    mutex = CreateMutexW(nullptr, FALSE, fullName);
}

CSharedMutex::~CSharedMutex()
{
    Close();
}

int CSharedMutex::Close()
{
    if (holdCount > 0)
        return SM_E_HELD;
    if (!mutex)
        return 0;
    const BOOL closed = CloseHandle(mutex);
    mutex = nullptr;
    return closed ? 0 : SM_E_FAILED;
}

// An abandoned mutex (its last owner ended without releasing it) is still
// handed to us: the wait makes this thread the owner, so the hold is counted
// like any other and released by the matching Unlock. What the mutex guards is
// each process's own chain, so another process's interrupted walk leaves
// nothing of ours half-changed.
int CSharedMutex::Lock()
{
    const DWORD waited = WaitForSingleObject(mutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED)
        return SM_E_FAILED;
    ++holdCount;
    return 0;
}

// Without a counted hold this object owns nothing it may release: releasing
// anyway could hand away a hold that another object of this thread counts,
// and the count would wrap.
int CSharedMutex::Unlock()
{
    if (holdCount == 0)
        return SM_E_FAILED;
    if (!ReleaseMutex(mutex))
        return SM_E_FAILED;
    --holdCount;
    return holdCount > 0 ? SM_S_STILL_HELD : 0;
}
