#pragma once
#include <windows.h>

#include <string>

// The module's own texts and their inserts.

// String `id` of the module's own table, or empty.
std::wstring ModuleString(HINSTANCE instance, UINT id);

// The text with each insert %1 to %9 replaced by inserts[n - 1] (an insert
// past `count` by nothing) and %% by %. Nothing else is read from the text,
// so a text cannot make it read past its inserts.
std::wstring FillInserts(const std::wstring& text, const wchar_t* const* inserts, int count);

// Whether a translation may stand for the module's English text: the same
// inserts (%1 to %9, each used or not, none with a format such as !s!), and
// no other use of % than %%, so that a bad translation cannot garble or drop
// what is filled in.
bool SameInserts(const std::wstring& translation, const std::wstring& english);
