// A task goes on only on the user's own answer. Each modal step of both tasks
// (the busy notice, dialogs 264, 265, 266, 267 and 288) is ended by what the
// user never chose: a WM_QUIT (the modal loop ends with 1 under Wine), an id
// the step has no button for, an owner that is gone (closed while the step is
// open, or the 0 Windows answers then). The task ends as a cancel would:
// nothing more is printed, "Y Alignment" keeps what the jobs before stored,
// and a WM_QUIT stays in the queue for the host.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "AlignFlowSupport.h"
#include "ScriptedUser.h"
#include "page/HostServicesPage.h"
#include "resources/ResourceIds.h"
#include "support/TaskResult.h"

namespace {

const wchar_t CAPTION[] = L"Orvel 310C Series Inkline Services";
const wchar_t CLEAN_TITLE[] = L"Clean Print Cartridges";
const wchar_t ALIGN_INTRO[] = L"Align  Print Cartridges";  // 264, and 266 after the jobs
const wchar_t ALIGN_SELECT[] = L"Align Print Cartridges";  // 265
constexpr DWORD AFTER_JOBS_MS = 60000;

enum class Task { Align, Clean };

// How the step is ended: a WM_QUIT posted to the task's thread while it is
// open, the Align button pressed and a WM_QUIT right behind it, the owner
// closed while it is open, or a result of its own without the step being shown.
enum class Ending { Quit, QuitAfterAlign, OwnerClosed, Forced };

struct AnswerCase {
    const char* name;
    Task task;
    bool notice;  // the busy notice comes first (it is step 1 then)
    int step;     // counted from 1
    Ending ending;
    int forced;   // Ending::Forced: the step's result
    int result;   // what the task answers
    size_t jobs;  // the jobs before the step
};

void PrintTo(const AnswerCase& c, std::ostream* out)
{
    *out << c.name;
}

class UnchosenAnswer : public testing::TestWithParam<AnswerCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(page.Ready());
        ASSERT_TRUE(ResetAlignmentData(page.PrinterName()));
        owner = CreateOwnerWindow();
        ASSERT_NE(nullptr, owner);
    }
    void TearDown() override
    {
        if (IsWindow(owner))
            DestroyWindow(owner);
    }

    // The title of step `step`, and the user's own answer to it in the steps before.
    static const wchar_t* Title(const AnswerCase& c, int step)
    {
        const int dialog = step - (c.notice ? 1 : 0);
        if (dialog == 0)
            return CAPTION;
        if (c.task == Task::Clean)
            return CLEAN_TITLE;
        return dialog == 2 ? ALIGN_SELECT : ALIGN_INTRO;
    }
    static void Answer(const AnswerCase& c, int step, ScriptedUser::Step& shown)
    {
        const int dialog = step - (c.notice ? 1 : 0);
        if (dialog == 0)
            shown.Press(IDOK);
        else if (c.task == Task::Clean)
            shown.Press(dialog == 1 ? IDC_CLEAN : IDC_DONE);
        else if (dialog == 2)
            shown.Press(IDC_SET_A_FIRST + 3).Press(IDC_SET_B_FIRST + 8).Press(IDC_CONTINUE);
        else
            shown.Press(dialog == 1 ? IDC_ALIGN : IDC_DONE);
    }

    PrinterPage<CHostServicesPage> page{L"svcres.dll", GetParam().notice ? 1u : 0u};
    PrintedJobs jobs;
    HWND owner = nullptr;
};

TEST_P(UnchosenAnswer, EndsTheTaskAsACancelAndPrintsNothingMore)
{
    const AnswerCase& c = GetParam();
    ForcedStepResult forced(c.ending == Ending::Forced ? c.step : 0, c.forced);
    ASSERT_TRUE(forced.Applied());
    const DWORD thread = GetCurrentThreadId();
    const HWND window = owner;
    ScriptedUser user;
    for (int step = 1; step < c.step; ++step)
        Answer(c, step, user.Expect(Title(c, step), AFTER_JOBS_MS));
    switch (c.ending) {
    case Ending::Quit:
        user.Expect(Title(c, c.step), AFTER_JOBS_MS).Call("WM_QUIT", [thread] {
            PostThreadMessageW(thread, WM_QUIT, 3, 0);
        });
        break;
    case Ending::QuitAfterAlign:
        user.Expect(Title(c, c.step), AFTER_JOBS_MS).Press(IDC_ALIGN).Call("WM_QUIT", [thread] {
            PostThreadMessageW(thread, WM_QUIT, 3, 0);
        });
        break;
    case Ending::OwnerClosed:
        user.Expect(Title(c, c.step), AFTER_JOBS_MS).Call("close the owner", [window] {
            PostMessageW(window, WM_CLOSE, 0, 0);
        });
        break;
    case Ending::Forced:
        break;
    }
    const int result = c.task == Task::Align ? page->RunAlignTask(owner) : page->RunCleanTask(owner);
    const bool quitLeft = TakeQuit();
    EXPECT_EQ(c.result, result);
    EXPECT_TRUE(user.Finish()) << user.Log();
    EXPECT_EQ(c.ending == Ending::Quit || c.ending == Ending::QuitAfterAlign, quitLeft)
        << "a WM_QUIT is left for the host, and only then is one waiting";
    EXPECT_EQ(c.step, forced.Steps()) << "no step after it";

    const auto printed = jobs.Since();
    ASSERT_EQ(c.jobs, printed.size()) << "only the jobs before the step";
    DWORD type = 0;
    const std::vector<uint8_t> stored = PrinterDataBytes(page.PrinterName(), L"Y Alignment", &type);
    if (c.jobs == 3) {
        EXPECT_EQ(std::vector<std::string>{"ALIGNMENT 36 -24 0"}, JobCommands(printed[1]));
        EXPECT_EQ((std::vector<uint8_t>{0xE8, 0xFF, 0xFF, 0xFF}), stored) << "A4, stored by the values job";
    } else {
        EXPECT_EQ((std::vector<uint8_t>{0x5A, 0x5A, 0x5A, 0x5A}), stored) << "\"Y Alignment\" must not be written";
    }
    EXPECT_EQ(ALIGN_NONE_A == page->alignment.setA[0], c.jobs < 3) << "a choice only where the user made one";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, UnchosenAnswer,
    testing::Values(
        AnswerCase{"NoticeQuit", Task::Align, true, 1, Ending::Quit, 0, IDCANCEL, 0},
        AnswerCase{"NoticeOwnerGoneOnWindows", Task::Clean, true, 1, Ending::Forced, 0, IDCANCEL, 0},
        AnswerCase{"AlignIntroQuit", Task::Align, false, 1, Ending::Quit, 0, IDCANCEL, 0},
        AnswerCase{"AlignIntroQuitBehindAlign", Task::Align, false, 1, Ending::QuitAfterAlign, 0, IDCANCEL, 0},
        AnswerCase{"AlignIntroOwnerClosed", Task::Align, false, 1, Ending::OwnerClosed, 0, IDCANCEL, 0},
        AnswerCase{"AlignIntroOwnerGoneOnWindows", Task::Align, false, 1, Ending::Forced, 0, IDCANCEL, 0},
        AnswerCase{"AlignIntroEndsWithClean", Task::Align, false, 1, Ending::Forced, IDC_CLEAN, IDCANCEL, 0},
        AnswerCase{"AlignIntroEndsWithOk", Task::Align, false, 1, Ending::Forced, IDOK, IDCANCEL, 0},
        AnswerCase{"AlignSelectQuit", Task::Align, false, 2, Ending::Quit, 0, IDCANCEL, 1},
        AnswerCase{"AlignSelectOwnerClosed", Task::Align, false, 2, Ending::OwnerClosed, 0, IDCANCEL, 1},
        AnswerCase{"AlignSelectOwnerGoneOnWindows", Task::Align, false, 2, Ending::Forced, 0, IDCANCEL, 1},
        AnswerCase{"AlignSelectEndsWithOk", Task::Align, false, 2, Ending::Forced, IDOK, IDCANCEL, 1},
        // Continue from a selection dialog that never opened: nothing was
        // chosen, so no values job starts and nothing is stored.
        AnswerCase{"AlignSelectContinueUnopened", Task::Align, false, 2, Ending::Forced, IDC_CONTINUE, TASK_FAILED, 1},
        AnswerCase{"AlignResultQuit", Task::Align, false, 3, Ending::Quit, 0, IDCANCEL, 3},
        AnswerCase{"AlignResultOwnerClosed", Task::Align, false, 3, Ending::OwnerClosed, 0, IDCANCEL, 3},
        AnswerCase{"AlignResultOwnerGoneOnWindows", Task::Align, false, 3, Ending::Forced, 0, IDCANCEL, 3},
        AnswerCase{"AlignResultEndsWithClean", Task::Align, false, 3, Ending::Forced, IDC_CLEAN, IDCANCEL, 3},
        AnswerCase{"CleanIntroQuit", Task::Clean, false, 1, Ending::Quit, 0, IDCANCEL, 0},
        AnswerCase{"CleanIntroOwnerClosed", Task::Clean, false, 1, Ending::OwnerClosed, 0, IDCANCEL, 0},
        AnswerCase{"CleanIntroOwnerGoneOnWindows", Task::Clean, false, 1, Ending::Forced, 0, IDCANCEL, 0},
        AnswerCase{"CleanIntroEndsWithAlign", Task::Clean, false, 1, Ending::Forced, IDC_ALIGN, IDCANCEL, 0},
        AnswerCase{"CleanIntroEndsWithOk", Task::Clean, false, 1, Ending::Forced, IDOK, IDCANCEL, 0},
        AnswerCase{"CleanResultQuit", Task::Clean, false, 2, Ending::Quit, 0, IDCANCEL, 1},
        AnswerCase{"CleanResultOwnerClosed", Task::Clean, false, 2, Ending::OwnerClosed, 0, IDCANCEL, 1},
        AnswerCase{"CleanResultOwnerGoneOnWindows", Task::Clean, false, 2, Ending::Forced, 0, IDCANCEL, 1},
        AnswerCase{"CleanResultEndsWithAlign", Task::Clean, false, 2, Ending::Forced, IDC_ALIGN, IDCANCEL, 1}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

}  // namespace
