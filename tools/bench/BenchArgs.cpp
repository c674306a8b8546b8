// Counts on the benchmarks' command lines.
#include "BenchArgs.h"

bool ParseCount(const char* text, int* count)
{
    constexpr long MAX_COUNT = 1000000;
    if (!text || !*text)
        return false;
    long value = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        value = value * 10 + (*c - '0');
        // Tested after each digit, so value never exceeds 10000009 and a long row of digits cannot
        // overflow a 32-bit long.
        if (value > MAX_COUNT)
            return false;
    }
    if (value < 1)
        return false;
    *count = static_cast<int>(value);
    return true;
}
