#include "support/PumpMessages.h"

#include <windows.h>

namespace {

// Set once the thread met a WM_QUIT in the job it runs.
thread_local bool quitSeen = false;

}  // namespace

int PumpMessages()
{
    if (quitSeen)
        return 0;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            quitSeen = true;
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

void StartJobPumping()
{
    quitSeen = false;
}
