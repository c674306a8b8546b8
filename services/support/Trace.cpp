#include "support/Trace.h"

#include <cstdarg>
#include <cwchar>

extern const wchar_t TRACE_KEY[] = L"Software\\Inkjet Services";
extern const wchar_t TRACE_VALUE[] = L"Trace";

namespace {

enum : LONG { SWITCH_UNREAD = 0, SWITCH_OFF = 1, SWITCH_ON = 2 };

volatile LONG traceSwitch = SWITCH_UNREAD;

const wchar_t LINE_START[] = L"services.dll: ";
constexpr int LINE_START_LENGTH = sizeof(LINE_START) / sizeof(LINE_START[0]) - 1;

// The value under one root: true when it is there as a REG_DWORD.
bool ReadSwitchValue(HKEY root, DWORD* value)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, TRACE_KEY, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD size = sizeof(*value);
    const LONG status = RegQueryValueExW(key, TRACE_VALUE, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(*value);
}

// Two threads meeting an unread switch both read it; they find the same value.
LONG ReadSwitch()
{
    const DWORD callerError = GetLastError();
    DWORD value = 0;
    if (!ReadSwitchValue(HKEY_CURRENT_USER, &value) && !ReadSwitchValue(HKEY_LOCAL_MACHINE, &value))
        value = 0;
    const LONG state = value != 0 ? SWITCH_ON : SWITCH_OFF;
    InterlockedExchange(&traceSwitch, state);
    SetLastError(callerError);
    return state;
}

}  // namespace

bool TraceEnabled()
{
    const LONG state = traceSwitch;
    return (state == SWITCH_UNREAD ? ReadSwitch() : state) == SWITCH_ON;
}

void TraceLine(const wchar_t* format, ...)
{
    const DWORD callerError = GetLastError();
    wchar_t line[LINE_START_LENGTH + TRACE_LINE_CHARACTERS + 2];
    wcscpy(line, LINE_START);
    wchar_t* text = line + LINE_START_LENGTH;
    va_list values;
    va_start(values, format);
    // A line that does not fit is cut; the run-time library then leaves it unterminated.
    int length = _vsnwprintf(text, TRACE_LINE_CHARACTERS, format, values);
    va_end(values);
    if (length < 0 || length > TRACE_LINE_CHARACTERS)
        length = TRACE_LINE_CHARACTERS;
    text[length] = L'\n';
    text[length + 1] = L'\0';
    OutputDebugStringW(line);
    SetLastError(callerError);
}

void ForgetTraceSwitch()
{
    InterlockedExchange(&traceSwitch, SWITCH_UNREAD);
}
