/*
 * Tells the jobs a test has printed from those that were in the directory before. The constructor
 * keeps the names of the files present; Since lists the directory again, skips these names and
 * reads the others whole. JobNames settles the order for both, and without a directory it gives an
 * empty list.
 */
#include "PrintedJobs.h"

#include <gtest/gtest.h>

#include <winspool.h>

#include <algorithm>

std::wstring PrintedJobs::Directory()
{
    wchar_t unixPath[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"VPRINTER_DIR", unixPath, MAX_PATH);
    // When the buffer is too small the call returns the size it needs, so a path that does not fit
    // is treated like an unset variable.
    if (length == 0 || length >= MAX_PATH)
        return std::wstring();
    // /tmp/jobs becomes Z:\tmp\jobs.
    std::wstring path = L"Z:" + std::wstring(unixPath, length);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

PrintedJobs::PrintedJobs()
{
    const std::vector<std::wstring> names = JobNames();
    before_.insert(names.begin(), names.end());
}

std::vector<std::wstring> PrintedJobs::JobNames() const
{
    std::vector<std::wstring> names;
    const std::wstring directory = Directory();
    if (directory.empty())
        return names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((directory + L"\\job-*.prn").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(found.cFileName);
    while (FindNextFileW(search, &found));
    FindClose(search);
    // The names carry the arrival time in nanoseconds: shorter numbers are older.
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        // job-999.prn comes before job-1000.prn, which a plain text comparison would put first.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return names;
}

std::vector<std::vector<uint8_t>> PrintedJobs::Since() const
{
    std::vector<std::vector<uint8_t>> jobs;
    const std::wstring directory = Directory();
    for (const std::wstring& name : JobNames()) {
        if (before_.count(name))
            continue;
        HANDLE file = CreateFileW((directory + L"\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        std::vector<uint8_t> bytes;
        if (file == INVALID_HANDLE_VALUE) {
            // A job that cannot be read must not pass as an empty one.
            ADD_FAILURE() << "cannot read the printed job " << std::string(name.begin(), name.end()) << " (error "
                          << GetLastError() << ")";
        } else {
            uint8_t chunk[4096];
            DWORD read = 0;
            while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0)
                bytes.insert(bytes.end(), chunk, chunk + read);
            CloseHandle(file);
        }
        // An unreadable job adds an empty entry besides the failure, so the count still matches
        // the number of new files.
        jobs.push_back(std::move(bytes));
    }
    return jobs;
}

std::wstring VirtualPrinterName()
{
    wchar_t name[256];
    DWORD length = 256;
    if (!GetDefaultPrinterW(name, &length))
        return std::wstring();
    return name;
}
