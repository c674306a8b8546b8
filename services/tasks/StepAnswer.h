#pragma once
#include <initializer_list>

// What a task makes of the result of one of its modal steps (a task dialog,
// a message box). A step goes on only on the ids that mean so for it, and
// only while no WM_QUIT waits for the thread: a modal loop that meets a
// WM_QUIT ends with a result of its own (1 under Wine 8), and on Windows a
// dialog whose owner is no longer a window ends with 0; neither is the
// user's answer. Such a result, or any id the step does not know, ends the
// task as a cancel does (IDCANCEL); the WM_QUIT stays in the queue for the
// host. A dialog the system could not create (-1) was never seen by the
// user, and a step that failed (TASK_FAILED) is the task's failure: both
// give TASK_FAILED.
int StepAnswer(int result, std::initializer_list<int> goesOn);
