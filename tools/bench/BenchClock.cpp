/*
 * Turns performance-counter readings into seconds and reduces repeated figures to their median.
 */
#include "BenchClock.h"

#include <algorithm>

LARGE_INTEGER Now()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double SecondsSince(LARGE_INTEGER from)
{
    return Seconds(from, Now());
}

double Median(std::vector<double> figures)
{
    if (figures.empty())
        return 0;
    // Sorts the by-value copy, so the caller's order stays.
    std::sort(figures.begin(), figures.end());
    size_t middle = figures.size() / 2;
    // An even count averages the middle two: 1, 2, 4, 9 gives 3.
    return figures.size() % 2 ? figures[middle] : (figures[middle - 1] + figures[middle]) / 2;
}
