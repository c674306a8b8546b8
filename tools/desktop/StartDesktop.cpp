#include <windows.h>

// Creates and destroys one window, so that Wine starts its desktop process
// (explorer.exe /desktop) now. The test run calls it once before it starts
// many programs at once: started by several of them together, the desktop can
// keep one of them waiting for more than a minute.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (!window)
        return 1;
    DestroyWindow(window);
    return 0;
}
