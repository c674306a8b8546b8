#pragma once
#include <windows.h>

#include <type_traits>

// The module's diagnostics: one line through OutputDebugStringW at each point
// where something fails, "services.dll: " and what failed, with the names,
// ids and error codes that say why. Only names (of printers, of the files
// the driver settings name, of settings and checks), numbers and error codes
// are written, never what a job, a buffer or the host's records hold.
//
// Off unless switched on: the REG_DWORD value TRACE_VALUE under the key
// TRACE_KEY, in HKEY_CURRENT_USER or, where the user has none, in
// HKEY_LOCAL_MACHINE; nonzero is on. It is read once, by the first line the
// module has to write, and kept while the module stays loaded. When off a
// line costs one comparison and nothing is formatted. A line never changes
// the thread's last error.
//
//     Trace(L"OpenPrinterW failed for printer \"%ls\": error %lu", name, GetLastError());
//
// An error code is written "error N"; the line then names the codes that
// ErrorName knows: "error 1801 (invalid printer name)".

extern const wchar_t TRACE_KEY[];    // "Software\Inkjet Services"
extern const wchar_t TRACE_VALUE[];  // "Trace"

// Formats with the run-time library's wide printf (%ls wide, %hs narrow, %lu
// for a DWORD, %p for a pointer or handle); strings must be readable. Lines
// longer than TRACE_LINE_CHARACTERS are cut, before the codes are named.
constexpr int TRACE_LINE_CHARACTERS = 400;

bool TraceEnabled();
void TraceLine(const wchar_t* format, ...);

template <typename... Values>
inline void Trace(const wchar_t* format, Values... values)
{
    if (TraceEnabled())
        TraceLine(format, values...);
}

// A value for "%p": pointers, handles and integers alike.
template <typename Value>
inline const void* TraceValue(Value value)
{
    if constexpr (std::is_pointer_v<Value>)
        return reinterpret_cast<const void*>(value);
    else
        return reinterpret_cast<const void*>(static_cast<ULONG_PTR>(value));
}

// For tests: forgets the switch, so that the next line reads the registry again.
void ForgetTraceSwitch();
