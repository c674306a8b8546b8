/*
 * Writes a run's facts to a file as lines of tab-separated UTF-8 text. Add builds a complete line,
 * converts it with Utf8 and writes it with a single call.
 */
#include "RunRecord.h"

// An earlier record is emptied, and others may read the file while it is being written.
RunRecord::RunRecord(const std::wstring& path)
    : file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr))
{}

RunRecord::~RunRecord()
{
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}

void RunRecord::Add(std::initializer_list<std::wstring> fields)
{
    std::wstring line;
    for (const std::wstring& field : fields) {
        // Empty later fields keep their place as two tabs in a row; the first field has to hold
        // text for its tab to appear.
        if (!line.empty())
            line += L'\t';
        for (wchar_t c : field)
            line += c == L'\t' || c == L'\r' || c == L'\n' ? L' ' : c;
    }
    const std::string bytes = Utf8(line) + "\n";
    DWORD written = 0;
    if (file != INVALID_HANDLE_VALUE)
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::string Utf8(const std::wstring& text)
{
    // The conversion call treats a length of zero as an error, so empty text is answered here.
    if (text.empty())
        return std::string();
    // The first call only measures. As the length is passed explicitly, no terminating zero is
    // counted or written.
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &result[0], size, nullptr, nullptr);
    return result;
}
