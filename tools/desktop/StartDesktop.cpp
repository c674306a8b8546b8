#include <windows.h>

// Creates and destroys one window, so that Wine starts its desktop process
// (explorer.exe /desktop) now. The test run calls it once before it starts
// many programs at once: started by several of them together, the desktop can
// keep one of them waiting for more than a minute.
//
// With --hold it stays, a user of the desktop, until it is ended. Wine 8
// closes the desktop about a second after its last user has gone; tests that
// run one after another on a loaded machine then each started and waited for
// a new desktop process, a second or more every test. Its window is a
// message-only one: no other program enumerates it or broadcasts to it.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    const bool hold = lstrcmpA(commandLine, "--hold") == 0;
    HWND window =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, hold ? HWND_MESSAGE : nullptr, nullptr, nullptr, nullptr);
    if (!window)
        return 1;
    if (hold) {
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0)
            DispatchMessageW(&message);
    }
    DestroyWindow(window);
    return 0;
}
