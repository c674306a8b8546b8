#pragma once
#include <string>

// The path of a file in the folder of the running program: the host and the
// tests find services.dll and the resource DLLs beside themselves.
std::wstring FileBesideProgram(const std::wstring& fileName);
