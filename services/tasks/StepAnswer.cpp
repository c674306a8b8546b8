/*
 * Tests for failure first, so a waiting quit cannot turn it into IDCANCEL, and for the quit before
 * any accepted id.
 */
#include "tasks/StepAnswer.h"

#include <windows.h>

#include "support/PumpMessages.h"
#include "support/TaskResult.h"

int StepAnswer(int result, std::initializer_list<int> goesOn)
{
    if (result == -1 || result == TASK_FAILED)
        return TASK_FAILED;
    if (QuitWaiting())
        return IDCANCEL;
    for (int id : goesOn) {
        if (result == id)
            return result;
    }
    return IDCANCEL;
}
