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
[[noreturn]] inline void RaiseLastError(DWORD code)
{
    throw CExceptSetLastErr(code);
}

// Call inside a catch block: sets the last error again from the module's
// exception being handled. The first exception a process throws loses the last
// error while the run-time library sets up its exception handling, so a
// handler that must leave the failure's code in GetLastError restores it.
inline void RestoreLastError() noexcept
{
    try {
        throw;
    } catch (const CExceptSetLastErr& failure) {
        SetLastError(failure.Code());
    } catch (...) {
    }
}
