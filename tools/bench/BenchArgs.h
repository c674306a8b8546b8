#pragma once

// A count on a benchmark's command line: a whole number from 1 to
// 1000000, written in decimal digits only. "abc", "-3", "0", "12x" and
// larger numbers are refused (false), leaving *count alone.
bool ParseCount(const char* text, int* count);
