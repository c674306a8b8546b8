#include "support/Trace.h"

#include <cstdarg>
#include <cwchar>
#include <cwctype>

#include "support/ErrorName.h"

extern const wchar_t TRACE_KEY[] = L"Software\\Inkjet Services";
extern const wchar_t TRACE_VALUE[] = L"Trace";

namespace {

enum : LONG { SWITCH_UNREAD = 0, SWITCH_OFF = 1, SWITCH_ON = 2 };

volatile LONG traceSwitch = SWITCH_UNREAD;

const wchar_t LINE_START[] = L"services.dll: ";
constexpr int LINE_START_LENGTH = sizeof(LINE_START) / sizeof(LINE_START[0]) - 1;
const wchar_t ERROR_WORD[] = L"error ";
constexpr int ERROR_WORD_LENGTH = sizeof(ERROR_WORD) / sizeof(ERROR_WORD[0]) - 1;
// Room for the names of the codes a line gives, beyond its cut.
constexpr int NAMES_ROOM = 160;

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

// The length of the code at text[at] when "error N" starts there: the word on
// its own, digits, and no name in brackets after them yet; else 0.
int ErrorCodeAt(const wchar_t* text, int length, int at)
{
    if (at > 0 && std::iswalnum(text[at - 1]))
        return 0;
    if (length - at <= ERROR_WORD_LENGTH || wcsncmp(text + at, ERROR_WORD, ERROR_WORD_LENGTH) != 0)
        return 0;
    int end = at + ERROR_WORD_LENGTH;
    while (end < length && std::iswdigit(text[end]))
        ++end;
    if (end == at + ERROR_WORD_LENGTH || (end < length && std::iswalnum(text[end])))
        return 0;
    if (end + 1 < length && text[end] == L' ' && text[end + 1] == L'(')
        return 0;
    return end - at;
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
    wchar_t text[TRACE_LINE_CHARACTERS + 1];
    va_list values;
    va_start(values, format);
    // A line that does not fit is cut; the run-time library then leaves it unterminated.
    int length = _vsnwprintf(text, TRACE_LINE_CHARACTERS, format, values);
    va_end(values);
    if (length < 0 || length > TRACE_LINE_CHARACTERS)
        length = TRACE_LINE_CHARACTERS;

    wchar_t line[LINE_START_LENGTH + TRACE_LINE_CHARACTERS + NAMES_ROOM + 2];
    constexpr int LAST = LINE_START_LENGTH + TRACE_LINE_CHARACTERS + NAMES_ROOM;
    wcscpy(line, LINE_START);
    int used = LINE_START_LENGTH;
    for (int at = 0; at < length;) {
        const int codeLength = ErrorCodeAt(text, length, at);
        if (codeLength == 0) {
            line[used++] = text[at++];
            continue;
        }
        wmemcpy(line + used, text + at, codeLength);
        used += codeLength;
        const wchar_t* name = ErrorName(wcstoul(text + at + ERROR_WORD_LENGTH, nullptr, 10));
        at += codeLength;
        const int nameLength = name ? static_cast<int>(wcslen(name)) : 0;
        if (name && used + nameLength + 3 + (length - at) <= LAST) {
            line[used++] = L' ';
            line[used++] = L'(';
            wmemcpy(line + used, name, nameLength);
            used += nameLength;
            line[used++] = L')';
        }
    }
    line[used] = L'\n';
    line[used + 1] = L'\0';
    OutputDebugStringW(line);
    SetLastError(callerError);
}

void ForgetTraceSwitch()
{
    InterlockedExchange(&traceSwitch, SWITCH_UNREAD);
}
