/*
 * Checks that a page's ShowTaskMessage opens a box with the two loaded strings and the given style
 * and returns the button pressed, and that it returns TASK_FAILED without a box when a string or
 * the page is invalid. ScriptedUser holds the expected box, so it is set up before the call;
 * Finish then tells whether the script was met.
 */
#include <gtest/gtest.h>

#include "PageFixture.h"
#include "ScriptedUser.h"
#include "page/HostServicesPage.h"
#include "resources/ResourceIds.h"
#include "support/TaskResult.h"

namespace {

class TaskMessage : public testing::Test {
protected:
    void SetUp() override
    {
        page = MakePage<CHostServicesPage>(records);
        ASSERT_EQ(1, page->IsPageValid());
    }

    TestHostRecords records{L"svcres.dll"};
    PagePtr<CHostServicesPage> page;
};

TEST_F(TaskMessage, ShowsTheTwoStringsWithTheStyleAndAnswersTheButton)
{
    ScriptedUser user;
    user.ExpectMessageBox("Orvel 310C Series Inkline Services", "You must enter a value in each group.",
                          MB_OKCANCEL | MB_ICONQUESTION)
        .Press(IDCANCEL);
    EXPECT_EQ(IDCANCEL,
              page->ShowTaskMessage(IDS_CAPTION, IDS_VALUE_EACH_GROUP, MB_OKCANCEL | MB_ICONQUESTION, nullptr));
    EXPECT_TRUE(user.Finish()) << user.Log();
}

TEST_F(TaskMessage, MissingOrInvalidShowsNothing)
{
    const UINT NO_SUCH_STRING = 999;
    ScriptedUser user;
    EXPECT_EQ(TASK_FAILED, page->ShowTaskMessage(IDS_CAPTION, NO_SUCH_STRING, MB_OK, nullptr)) << "no text";
    EXPECT_EQ(TASK_FAILED, page->ShowTaskMessage(NO_SUCH_STRING, IDS_BUSY_NOTICE, MB_OK, nullptr)) << "no caption";
    // A zero hostObject is enough to make the page invalid. It is put back from the records before
    // the fixture destroys the page.
    page->hostObject = 0;
    EXPECT_EQ(TASK_FAILED, page->ShowTaskMessage(IDS_CAPTION, IDS_BUSY_NOTICE, MB_OK, nullptr)) << "invalid page";
    page->hostObject = records.Params()->hostObject;
    EXPECT_TRUE(user.Finish()) << user.Log();
    EXPECT_TRUE(user.Opened().empty()) << "no message box may open";
}

}  // namespace
