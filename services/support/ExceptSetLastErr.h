#pragma once
#include <windows.h>

// The module's one exception: a Win32 error code, set as the thread's last
// error when the exception is made, so that whoever catches it finds the code
// in GetLastError. Copied when thrown; owns nothing.
class CExceptSetLastErr final {
public:
    explicit CExceptSetLastErr(DWORD code) : code_(code) { SetLastError(code); }
    DWORD Code() const { return code_; }

private:
    DWORD code_;
};

// Raises the module's failure: the error code becomes the last error.
[[noreturn]] inline void RaiseLastError(DWORD code) { throw CExceptSetLastErr(code); }
