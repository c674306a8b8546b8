#pragma once
#include "DemoOptions.h"

// The demo's run: the real services.dll opened by the host stand-in on a user
// interface thread, both tasks carried out by the scripted user, every dialog
// photographed, and the facts written to <folder>\run.txt (the run's record)
// and <folder>\scripted-user.log. Returns 0 when the script ran as written
// and the sheet closed; the jobs are judged afterwards from the record.
int RunDemo(const DemoOptions& options);
