/*
 * Drives PumpMessages with a real window on the test's own thread queue. CountingProc records in
 * two globals how many WM_APP messages arrived and the last one's value, and the test compares
 * these after each pump. The steps build on each other: the quit posted halfway stops pumping
 * until StartJobPumping is called, and is taken off the queue at the end.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "support/PumpMessages.h"

namespace {

int received = 0;
WPARAM lastValue = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP) {
        ++received;
        lastValue = wParam;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(PumpMessages, DispatchesEveryWaitingMessage)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = CountingProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"PumpMessagesTest";
    ASSERT_NE(0, RegisterClassW(&windowClass));
    // A message-only window receives posted messages without ever being shown.
    HWND window = CreateWindowExW(0, L"PumpMessagesTest", L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                                  windowClass.hInstance, nullptr);
    ASSERT_NE(nullptr, window);
    received = 0;
    for (WPARAM i = 1; i <= 3; ++i)
        ASSERT_TRUE(PostMessageW(window, WM_APP, i, 0));

    EXPECT_EQ(0, PumpMessages());
    EXPECT_EQ(3, received) << "all three posted messages reach the window";
    EXPECT_EQ(3u, lastValue) << "in the order they were posted";
    MSG left;
    EXPECT_FALSE(PeekMessageW(&left, nullptr, 0, 0, PM_NOREMOVE)) << "the queue is empty afterwards";

    EXPECT_EQ(0, PumpMessages()) << "an empty queue returns at once";

    // A quit is put back, and the thread pumps no more until its next job.
    received = 0;
    ASSERT_TRUE(PostMessageW(window, WM_APP, 1, 0));
    // Windows hands out WM_QUIT only after the posted messages, so message 1 is still dispatched
    // first.
    PostQuitMessage(5);
    EXPECT_EQ(0, PumpMessages());
    EXPECT_EQ(1, received) << "what came before the quit is dispatched";
    // This message waits in the queue through the next pump and brings the count to 2 only after
    // StartJobPumping.
    ASSERT_TRUE(PostMessageW(window, WM_APP, 2, 0));
    EXPECT_EQ(0, PumpMessages());
    EXPECT_EQ(1, received) << "after the quit nothing more is pumped";
    StartJobPumping();
    EXPECT_EQ(0, PumpMessages());
    EXPECT_EQ(2, received) << "the next job pumps again";
    // PM_REMOVE takes the quit away, so it cannot affect a later test on this thread.
    EXPECT_TRUE(PeekMessageW(&left, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(static_cast<UINT>(WM_QUIT), left.message) << "the quit is back in the queue, for the host";
    EXPECT_EQ(5u, left.wParam);
    DestroyWindow(window);
    UnregisterClassW(L"PumpMessagesTest", windowClass.hInstance);
}

}  // namespace
