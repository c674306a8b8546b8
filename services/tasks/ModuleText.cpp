#include "tasks/ModuleText.h"

namespace {

constexpr int TEXT_CHARS = 512;

// Which inserts a text uses (bit n for %n), or -1 when a % stands before
// anything but a digit from 1 to 9 or another %, or an insert carries a format.
int InsertsOf(const std::wstring& text)
{
    int used = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'%')
            continue;
        const wchar_t next = i + 1 < text.size() ? text[i + 1] : L'\0';
        // A format after an insert (%1!s!) belongs to another way of filling.
        const wchar_t after = i + 2 < text.size() ? text[i + 2] : L'\0';
        if (next >= L'1' && next <= L'9' && after != L'!')
            used |= 1 << (next - L'0');
        else if (next != L'%')
            return -1;
        ++i;
    }
    return used;
}

}  // namespace

std::wstring ModuleString(HINSTANCE instance, UINT id)
{
    wchar_t text[TEXT_CHARS];
    const int count = LoadStringW(instance, id, text, TEXT_CHARS);
    return std::wstring(text, count > 0 ? static_cast<size_t>(count) : 0);
}

std::wstring FillInserts(const std::wstring& text, const wchar_t* const* inserts, int count)
{
    std::wstring filled;
    filled.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t next = i + 1 < text.size() ? text[i + 1] : L'\0';
        if (text[i] == L'%' && next >= L'1' && next <= L'9') {
            const int index = next - L'1';
            if (index < count && inserts[index])
                filled += inserts[index];
            ++i;
        } else if (text[i] == L'%' && next == L'%') {
            filled += L'%';
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}

bool SameInserts(const std::wstring& translation, const std::wstring& english)
{
    const int used = InsertsOf(translation);
    return used >= 0 && used == InsertsOf(english);
}
