#pragma once

#include <string>

// What the build's programs say on standard output and standard error. A
// console gets the text as it is; a pipe or a file gets it as UTF-8. Written
// with the system's calls, not the C run-time's wide streams: in Debian's
// arm64 Wine 8.0~repack-4 under qemu 7.2 a wide write to a standard stream
// overflows the stack inside Wine's msvcrt.
void WriteOutput(const std::wstring& text);
void WriteErrorOutput(const std::wstring& text);
