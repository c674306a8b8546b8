#pragma once
#include <windows.h>

#include <vector>

// The performance counter, read as seconds between two readings, and the
// median of repeated figures (the machine is shared: single runs are noisy).
LARGE_INTEGER Now();
double Seconds(LARGE_INTEGER from, LARGE_INTEGER to);
double SecondsSince(LARGE_INTEGER from);
double Median(std::vector<double> figures);
