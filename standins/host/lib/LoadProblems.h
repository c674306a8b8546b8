#pragma once
#include <windows.h>

#include <string>

// What the host says when a DLL it was given cannot serve: the file named and
// what is wrong with it, rather than a bare error number.

// Why LoadLibraryExW failed for path with error, for example "file not found"
// or "a DLL it depends on is missing (error 126)".
std::wstring DescribeLoadFailure(const std::wstring& path, DWORD error);

// The system's text for error, with its number: "Access denied (error 5)".
std::wstring DescribeError(DWORD error);

// Why the resource DLL at path cannot give the Services page: it does not
// load, or it has no dialog 206. Empty when it loads and has the template.
std::wstring ResourceDllProblem(const std::wstring& path);
