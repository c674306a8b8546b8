#pragma once

// Names of driver files come from driver settings, which anyone who can change
// the driver's configuration controls. Such a name is taken relative to the
// driver directory and must not leave it or reach anything but a file in it:
// a subfolder ("help\svc") and dots inside a name ("svc..v2") are fine; an
// absolute path, a drive, a leading separator, a ".." path part, a UNC or
// device path, a device name ("nul", "com1.txt") or an alternate data stream
// (':') are refused, and so is an empty path part.
namespace driver_file_name {

template <typename Char>
Char Upper(Char c)
{
    return (c >= Char('a') && c <= Char('z')) ? Char(c - Char('a') + Char('A')) : c;
}

template <typename Char>
bool IsSeparator(Char c)
{
    return c == Char('\\') || c == Char('/');
}

// Whether the part [begin, end) names a device wherever it stands: CON, PRN,
// AUX, NUL, COM1..COM9, LPT1..LPT9, also with an extension or trailing blanks.
template <typename Char>
bool IsDeviceName(const Char* begin, const Char* end)
{
    const Char* stem = begin;
    while (stem < end && *stem != Char('.'))
        ++stem;
    while (stem > begin && stem[-1] == Char(' '))
        --stem;
    const long length = static_cast<long>(stem - begin);
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL"};
    if (length == 3) {
        for (const char* device : devices) {
            if (Upper(begin[0]) == Char(device[0]) && Upper(begin[1]) == Char(device[1]) &&
                Upper(begin[2]) == Char(device[2]))
                return true;
        }
    }
    if (length == 4 && begin[3] >= Char('1') && begin[3] <= Char('9')) {
        const Char a = Upper(begin[0]), b = Upper(begin[1]), c = Upper(begin[2]);
        return (a == Char('C') && b == Char('O') && c == Char('M')) ||
               (a == Char('L') && b == Char('P') && c == Char('T'));
    }
    return false;
}

}  // namespace driver_file_name

template <typename Char>
bool IsDriverFileName(const Char* name)
{
    using namespace driver_file_name;
    if (!name || !name[0])
        return false;
    const Char* part = name;
    for (const Char* c = name;; ++c) {
        if (*c == Char(':'))
            return false;
        if (*c && !IsSeparator(*c))
            continue;
        // A part ends here: none may be empty, "..", or a device.
        if (c == part)
            return false;
        if (c - part == 2 && part[0] == Char('.') && part[1] == Char('.'))
            return false;
        if (IsDeviceName(part, c))
            return false;
        if (!*c)
            return true;
        part = c + 1;
    }
}
