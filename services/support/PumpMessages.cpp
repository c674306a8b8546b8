#include "support/PumpMessages.h"

#include "support/ThreadSlot.h"

#include <windows.h>

namespace {

// Holds &quitMarker once the thread met a WM_QUIT in the job it runs.
const CThreadSlot quitSeen;
char quitMarker;

}  // namespace

int PumpMessages()
{
    if (quitSeen.Get())
        return 0;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            quitSeen.Set(&quitMarker);
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

void StartJobPumping()
{
    quitSeen.Set(nullptr);
}

bool QuitWaiting()
{
    MSG message;
    return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE | PM_NOYIELD) != FALSE;
}
