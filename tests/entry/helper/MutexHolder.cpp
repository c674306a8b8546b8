// mutexholder: another process on a named mutex, for the chain lock tests.
//   mutexholder abandon NAME      takes the mutex and exits without releasing it
//   mutexholder try NAME          tries it once without waiting: exit 0 taken,
//                                 1 taken but abandoned, 2 held elsewhere, 3 error
//   mutexholder hold NAME READY GO  takes it, signals event READY, waits for
//                                 event GO, releases it
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

enum Exit : int { TAKEN = 0, ABANDONED = 1, HELD = 2, FAILED = 3, USAGE = 4 };

int Try(HANDLE mutex)
{
    switch (WaitForSingleObject(mutex, 0)) {
    case WAIT_OBJECT_0:
        ReleaseMutex(mutex);
        return TAKEN;
    case WAIT_ABANDONED:
        ReleaseMutex(mutex);
        return ABANDONED;
    case WAIT_TIMEOUT:
        return HELD;
    default:
        return FAILED;
    }
}

int Hold(HANDLE mutex, const wchar_t* ready, const wchar_t* go)
{
    HANDLE readyEvent = CreateEventW(nullptr, TRUE, FALSE, ready);
    HANDLE goEvent = CreateEventW(nullptr, TRUE, FALSE, go);
    if (!readyEvent || !goEvent)
        return FAILED;
    const DWORD taken = WaitForSingleObject(mutex, INFINITE);
    if (taken != WAIT_OBJECT_0 && taken != WAIT_ABANDONED)
        return FAILED;
    SetEvent(readyEvent);
    WaitForSingleObject(goEvent, INFINITE);
    ReleaseMutex(mutex);
    return TAKEN;
}

}  // namespace

int main()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count < 3)
        return USAGE;
    const std::wstring mode = arguments[1];
    HANDLE mutex = CreateMutexW(nullptr, FALSE, arguments[2]);
    if (!mutex)
        return FAILED;
    if (mode == L"abandon")
        ExitProcess(WaitForSingleObject(mutex, INFINITE) == WAIT_OBJECT_0 ? TAKEN : FAILED);
    if (mode == L"try")
        return Try(mutex);
    if (mode == L"hold" && count == 5)
        return Hold(mutex, arguments[3], arguments[4]);
    return USAGE;
}
