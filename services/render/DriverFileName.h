#pragma once

// Names of driver files come from driver settings, which anyone who can change
// the driver's configuration controls. Such a name is taken relative to the
// driver directory and must not leave it or reach anything but a file in it:
// a subfolder ("help\svc") and dots inside a name ("svc..v2") are fine; an
// absolute path, a drive, a leading separator, a UNC or device path, a device
// name ("nul", "com1.txt", "lpt0", "lpt²") or an alternate data stream (':') are
// refused, and so is a path part that is empty, made only of dots ("..",
// "...") or ends with a dot or a space: Windows drops those from the end of a
// part, so such a name would stand for another file or folder.
namespace driver_file_name {

// The character's code, with a narrow byte taken as unsigned: the byte 0xB9 of
// the ANSI code page widens to U+00B9.
template <typename Char>
unsigned Code(Char c)
{
    return sizeof(Char) == 1 ? static_cast<unsigned char>(c) : static_cast<unsigned>(c);
}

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

// The digits that make COM and LPT a device: 0 to 9, and the superscripts
// one, two and three, all reserved names in Windows' own list.
template <typename Char>
bool IsDeviceDigit(Char c)
{
    const unsigned code = Code(c);
    return (code >= '0' && code <= '9') || code == 0xB9 || code == 0xB2 || code == 0xB3;
}

// Whether the part [begin, end) names a device wherever it stands: CON, PRN,
// AUX, NUL, COM0..COM9, LPT0..LPT9 (and with a superscript digit), also with
// an extension or trailing blanks.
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
    if (length == 4 && IsDeviceDigit(begin[3])) {
        const Char a = Upper(begin[0]), b = Upper(begin[1]), c = Upper(begin[2]);
        return (a == Char('C') && b == Char('O') && c == Char('M')) ||
               (a == Char('L') && b == Char('P') && c == Char('T'));
    }
    return false;
}

// Whether Windows would read the part [begin, end) as another name: it drops
// a dot or a space from the end of a part, so "svc." is "svc", and a part made
// only of dots ("..", "...") ends with one too.
template <typename Char>
bool IsAliasPart(const Char*, const Char* end)
{
    return end[-1] == Char('.') || end[-1] == Char(' ');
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
        // A part ends here: none may be empty, stand for another name, or be a device.
        if (c == part || IsAliasPart(part, c) || IsDeviceName(part, c))
            return false;
        if (!*c)
            return true;
        part = c + 1;
    }
}
