#pragma once
#include <windows.h>

#include <string>

// mutexholder.exe (helper/MutexHolder.cpp), the other process of the chain
// lock tests. Exit codes as there.
enum MutexHolderExit : DWORD { HOLDER_TAKEN = 0, HOLDER_ABANDONED = 1, HOLDER_HELD = 2, HOLDER_FAILED = 3 };

// Starts it with these arguments; the process handle, or null.
HANDLE StartMutexHolder(const std::wstring& arguments);
// Runs it to the end (at most 30 s); its exit code, or ~0u if it did not end.
DWORD RunMutexHolder(const std::wstring& arguments);

// A name of this process's own, so that parallel runs do not meet: base + process id.
std::wstring PrivateName(const std::wstring& base);
