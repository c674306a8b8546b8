/*
 * Starts mutexholder.exe as a second process and hands its handle to the caller, who closes it, or
 * waits for its end and turns any failure into ~0u, which is none of the helper's exit codes.
 */
#include "MutexHolderProcess.h"

#include <vector>

#include "ProgramFolder.h"

HANDLE StartMutexHolder(const std::wstring& arguments)
{
    const std::wstring program = FileBesideProgram(L"mutexholder.exe");
    std::wstring line = L"\"" + program + L"\" " + arguments;
    // CreateProcessW may write into the command line it is given, so it gets a modifiable copy
    // with its own terminator.
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

DWORD RunMutexHolder(const std::wstring& arguments)
{
    HANDLE process = StartMutexHolder(arguments);
    if (!process)
        return ~0u;
    DWORD code = ~0u;
    if (WaitForSingleObject(process, 30000) != WAIT_OBJECT_0 || !GetExitCodeProcess(process, &code))
        code = ~0u;
    CloseHandle(process);
    return code;
}

std::wstring PrivateName(const std::wstring& base)
{
    return base + std::to_wstring(GetCurrentProcessId());
}
