#pragma once

// Names of driver files come from driver settings, which anyone who can change
// the driver's configuration controls. Such a name must stay inside the driver
// directory: a plain file name, without a path separator, a drive or "..".
template <typename Char>
bool IsPlainFileName(const Char* name)
{
    if (!name || !name[0])
        return false;
    for (const Char* c = name; *c; ++c) {
        if (*c == Char('\\') || *c == Char('/') || *c == Char(':'))
            return false;
        if (c[0] == Char('.') && c[1] == Char('.'))
            return false;
    }
    return true;
}
