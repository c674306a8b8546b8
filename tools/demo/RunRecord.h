#pragma once
#include <windows.h>

#include <initializer_list>
#include <string>

// The record of a run that scripts/demo reads back: one fact a line, its
// fields separated by tabs, in UTF-8. Each line is on disk once Add returns.
class RunRecord {
public:
    explicit RunRecord(const std::wstring& path);
    ~RunRecord();
    RunRecord(const RunRecord&) = delete;
    RunRecord& operator=(const RunRecord&) = delete;

    bool IsOpen() const { return file != INVALID_HANDLE_VALUE; }
    // Tabs and line ends inside a field become blanks.
    void Add(std::initializer_list<std::wstring> fields);

private:
    HANDLE file;
};

// UTF-16 to UTF-8.
std::string Utf8(const std::wstring& text);
