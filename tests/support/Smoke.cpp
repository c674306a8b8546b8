/*
 * Checks that a Win32 call works in the test program.
 */
#include <gtest/gtest.h>
#include <windows.h>
TEST(Smoke, RunsUnderWine) { SetLastError(5); EXPECT_EQ(5u, GetLastError()); }
