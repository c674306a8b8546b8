#include "support/PumpMessages.h"

#include <windows.h>

int PumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
