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

// What a failed call leaves its caller in GetLastError, set when the function
// returns, once its catch block has ended: ending a catch block may itself
// change the last error (libc++abi's exception bookkeeping calls TlsGetValue
// and FlsGetValue, which set it to 0 when they succeed), and so may the
// clean-up after it. Declared before the try block; the catch block calls
// Caught().
class CLastErrorOnFailure final {
public:
    CLastErrorOnFailure() = default;
    ~CLastErrorOnFailure()
    {
        if (failed_)
            SetLastError(code_);
    }
    CLastErrorOnFailure(const CLastErrorOnFailure&) = delete;
    CLastErrorOnFailure& operator=(const CLastErrorOnFailure&) = delete;

    // Inside a catch block: the code of the module's exception being handled;
    // for any other exception, the last error as it stands.
    void Caught() noexcept
    {
        const DWORD current = GetLastError();
        try {
            throw;
        } catch (const CExceptSetLastErr& failure) {
            Caught(failure.Code());
        } catch (...) {
            Caught(current);
        }
    }
    // Inside a catch block of an exception that carries its code otherwise.
    void Caught(DWORD code) noexcept
    {
        failed_ = true;
        code_ = code;
    }
    DWORD Code() const { return code_; }

private:
    bool failed_ = false;
    DWORD code_ = ERROR_SUCCESS;
};
