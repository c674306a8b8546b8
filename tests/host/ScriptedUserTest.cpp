// The scripted user itself, against plain message boxes on the test thread:
// the tests of the page and the flows rely on it failing loudly and never
// leaving a window open.
#include <gtest/gtest.h>

#include "ScriptedUser.h"
#include "TestHost.h"

namespace {

// Matches a fragment, so a case need not spell out whatever else the log holds.
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(ScriptedUser, AnswersAMessageBoxAndChecksItsTextButtonsAndIcon)
{
    ScriptedUser user;
    // The step is queued before the box opens, because MessageBoxW blocks this thread until
    // something ends the box.
    user.ExpectMessageBox("Scripted caption", "Scripted text", MB_OKCANCEL | MB_ICONEXCLAMATION).Press(IDOK);
    const int answer = MessageBoxW(nullptr, L"Scripted text", L"Scripted caption", MB_OKCANCEL | MB_ICONEXCLAMATION);
    EXPECT_EQ(IDOK, answer) << "the user pressed OK";
    EXPECT_TRUE(user.Finish()) << user.Log();
    EXPECT_EQ(std::vector<std::wstring>{L"Scripted caption"}, user.Opened());
}

TEST(ScriptedUser, EscapeCancels)
{
    ScriptedUser user;
    user.Expect("Scripted caption").Esc();
    const int answer = MessageBoxW(nullptr, L"Scripted text", L"Scripted caption", MB_OKCANCEL);
    EXPECT_EQ(IDCANCEL, answer) << "Esc ends a message box with IDCANCEL";
    EXPECT_TRUE(user.Finish()) << user.Log();
}

TEST(ScriptedUser, AnswersTwoWindowsInTurn)
{
    ScriptedUser user;
    user.Expect("First").Press(IDYES);
    // Steps are used up in the order they were queued, so the second box gets IDNO and not a
    // second IDYES.
    user.Expect("Second").Press(IDNO);
    EXPECT_EQ(IDYES, MessageBoxW(nullptr, L"one", L"First", MB_YESNO));
    EXPECT_EQ(IDNO, MessageBoxW(nullptr, L"two", L"Second", MB_YESNO));
    EXPECT_TRUE(user.Finish()) << user.Log();
}

// One script that must fail: style is what the box is really opened with, and logged is a fragment
// of the reason the log must give.
struct FailureCase {
    const char* name;
    std::function<void(ScriptedUser&)> script;
    UINT style;
    const char* logged;
};

// Each script goes wrong against a box "Shown" with text "Text"; the user must
// say why, end the box so that MessageBoxW returns, and fail Finish.
class ScriptedUserFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(ScriptedUserFailure, SaysWhyAndEndsTheWindow)
{
    const FailureCase& failure = GetParam();
    ScriptedUser user;
    failure.script(user);
    // The answer is ignored, since a failed script promises none. That the call returns at all
    // shows that the box was ended.
    MessageBoxW(nullptr, L"Text", L"Shown", failure.style);
    EXPECT_FALSE(user.Finish()) << "the script must fail";
    EXPECT_TRUE(Contains(user.Log(), failure.logged)) << "expected \"" << failure.logged << "\" in:\n" << user.Log();
    EXPECT_TRUE(Contains(user.Log(), "closed 'Shown'")) << user.Log();
}

// Each script differs from the real box in one respect. In WrongButtons, for example, MB_YESNO
// asks for the buttons 6 and 7 (IDYES, IDNO) while the MB_OK box offers only 1, and MissingControl
// presses IDRETRY, which is 4. Unexpected queues no step, so the first box is already one too
// many.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptedUserFailure,
    testing::Values(
        FailureCase{"OtherTitle", [](ScriptedUser& u) { u.Expect("Expected").Press(IDOK); }, MB_OK,
                    "expected dialog 'Expected'; 'Shown' opened instead"},
        FailureCase{"Unexpected", [](ScriptedUser&) {}, MB_OK, "unexpected dialog 'Shown' opened after the last step"},
        FailureCase{"WrongText", [](ScriptedUser& u) { u.Expect("Shown").CheckText(0xFFFF, "Other").Press(IDOK); },
                    MB_OK, "expected \"Other\", found \"Text\""},
        FailureCase{"WrongButtons", [](ScriptedUser& u) { u.ExpectMessageBox("Shown", "Text", MB_YESNO).Press(IDYES); },
                    MB_OK, "expected {6, 7}, found {1}"},
        FailureCase{"WrongIcon",
                    [](ScriptedUser& u) { u.ExpectMessageBox("Shown", "Text", MB_OK | MB_ICONHAND).Press(IDOK); },
                    MB_OK | MB_ICONEXCLAMATION, "should show the stop icon but shows another icon"},
        FailureCase{"MissingControl", [](ScriptedUser& u) { u.Expect("Shown").Press(IDRETRY); }, MB_OK,
                    "no control 4 in 'Shown'"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Finish runs on the thread that would have opened the dialog, so nothing can open any more, and
// the log blames the return of the code under test and not a time limit.
TEST(ScriptedUser, ADialogThatNeverComesFailsAtFinishOnTheHookedThread)
{
    ScriptedUser user;
    user.Expect("Never shown").Press(IDOK);
    EXPECT_FALSE(user.Finish()) << "nothing opened";
    EXPECT_TRUE(Contains(user.Log(), "expected dialog 'Never shown', but the code under test returned")) << user.Log();
}

TEST(ScriptedUser, ADialogThatNeverComesFailsWithinItsTime)
{
    // Manual-reset and initially unset: it keeps the other thread alive without opening a window
    // while Finish waits for the dialog.
    HANDLE idle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    UiThread quiet([idle] { WaitForSingleObject(idle, INFINITE); });
    ScriptedUser user(quiet.Id());
    user.Expect("Never shown", 300).Press(IDOK);
    // The thread starts only after the user is attached to its id and the step is queued, so
    // nothing it does can come before the script.
    quiet.Start();
    EXPECT_FALSE(user.Finish()) << "nothing opened";
    EXPECT_TRUE(Contains(user.Log(), "expected dialog 'Never shown' within 300 ms; saw: nothing")) << user.Log();
    // The thread waits without a time limit, so the event must be set before Join, and the handle
    // is closed only when the thread no longer waits on it.
    SetEvent(idle);
    EXPECT_TRUE(quiet.Join());
    CloseHandle(idle);
}

}  // namespace
