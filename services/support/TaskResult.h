#pragma once

// Result of a task, task dialog or task message box that could not run or
// whose step failed. Every other task result is the id of the control that
// ended the deciding dialog (IDCANCEL, 2, for a cancel).
constexpr int TASK_FAILED = 286;
