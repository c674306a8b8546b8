#include <windows.h>

#include <cstdlib>
#include <cstring>

// Starts Wine's desktop process (explorer.exe /desktop) now and has it held
// until the prefix's programs are ended. The test run calls it once before it
// starts many programs at once: started by several of them together, the
// desktop can keep one of them waiting for more than a minute. Held, because
// Wine 8 closes the desktop about a second after its last user has gone;
// tests that run one after another on a loaded machine then each started and
// waited for a new desktop process, a second or more every test.
//
// The holder is this program again, "startdesktop.exe --hold EVENT", a user of
// the desktop until it is ended. Creating its window starts the desktop
// process (Wine 8 does so for a message-only window too); then it sets the
// event it inherited. Only then does startdesktop.exe return 0 and the run go
// on: under qemu a process may take seconds to start, and tests started while
// the desktop closes, unheld, can wait for a new one until their time is up.
// It prints the holder's process id; it fails, saying why, when the holder
// ends first or does not hold the desktop within a minute. The window is a
// message-only one: no other program enumerates it or broadcasts to it.
namespace {

constexpr DWORD HOLD_TIMEOUT = 60 * 1000;
constexpr char REFUSAL[] = "startdesktop: takes no arguments (--hold EVENT is how it starts its holder)\n";
constexpr char USAGE[] = "Usage: startdesktop.exe\n"
                         "Starts Wine's desktop process and has it held until the prefix's programs are ended;\n"
                         "prints the holder's process id. (startdesktop.exe --hold EVENT is the holder.)\n";

void Print(DWORD stdHandle, const char* text)
{
    DWORD written;
    WriteFile(GetStdHandle(stdHandle), text, lstrlenA(text), &written, nullptr);
}

int Hold(HANDLE held)
{
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!window)
        return 1;
    // A handle that is not an inherited event was not handed down by startdesktop.exe.
    if (!SetEvent(held)) {
        DestroyWindow(window);
        Print(STD_ERROR_HANDLE, REFUSAL);
        return 2;
    }
    CloseHandle(held);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    DestroyWindow(window);
    return 0;
}

int StartHolder()
{
    char text[160];
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    HANDLE held = length && length < MAX_PATH ? CreateEventW(&inheritable, TRUE, FALSE, nullptr) : nullptr;
    wchar_t commandLine[MAX_PATH + 32];
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION holder = {};
    if (held) {
        wsprintfW(commandLine, L"\"%s\" --hold %lu", self, HandleToULong(held));
        if (!CreateProcessW(self, commandLine, nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, nullptr, &startup,
                            &holder))
            holder.hProcess = nullptr;
    }
    int result = 1;
    if (!holder.hProcess) {
        wsprintfA(text, "startdesktop: cannot start the holder of the desktop (error %lu)\n", GetLastError());
        Print(STD_ERROR_HANDLE, text);
    } else {
        CloseHandle(holder.hThread);
        HANDLE waits[] = {held, holder.hProcess};
        DWORD code = 0;
        switch (WaitForMultipleObjects(2, waits, FALSE, HOLD_TIMEOUT)) {
        case WAIT_OBJECT_0:
            wsprintfA(text, "startdesktop: the desktop is held by process %lu\n", holder.dwProcessId);
            Print(STD_OUTPUT_HANDLE, text);
            result = 0;
            break;
        case WAIT_OBJECT_0 + 1:
            GetExitCodeProcess(holder.hProcess, &code);
            wsprintfA(text, "startdesktop: the holder ended (status %lu) before it held the desktop\n", code);
            Print(STD_ERROR_HANDLE, text);
            break;
        default:
            // Ended, so that it does not hold a desktop the run has given up on.
            TerminateProcess(holder.hProcess, 1);
            wsprintfA(text, "startdesktop: the holder did not hold the desktop within %lu s\n", HOLD_TIMEOUT / 1000);
            Print(STD_ERROR_HANDLE, text);
            break;
        }
        CloseHandle(holder.hProcess);
    }
    if (held)
        CloseHandle(held);
    return result;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    if (!*commandLine)
        return StartHolder();
    if (strcmp(commandLine, "--help") == 0 || strcmp(commandLine, "-h") == 0) {
        Print(STD_OUTPUT_HANDLE, USAGE);
        return 0;
    }
    const char hold[] = "--hold ";
    char* end = nullptr;
    const unsigned long event =
        strncmp(commandLine, hold, sizeof(hold) - 1) == 0 ? strtoul(commandLine + sizeof(hold) - 1, &end, 10) : 0;
    if (!event || *end) {
        Print(STD_ERROR_HANDLE, REFUSAL);
        return 2;
    }
    return Hold(ULongToHandle(event));
}
