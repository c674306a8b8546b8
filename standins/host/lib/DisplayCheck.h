#pragma once
#include <string>

// Whether the windows of this process can be seen and used. A modal property
// sheet that nobody can see waits for ever, so the host asks first.
//
// False, with the reason in `reason`, in a window station that is not
// interactive (a service's, on Windows) and on a Wine desktop that runs
// Wine's null graphics driver (no working X display): there dialogs open and
// answer messages, but nothing is drawn and no user can click.
bool CanShowWindows(std::wstring& reason);
