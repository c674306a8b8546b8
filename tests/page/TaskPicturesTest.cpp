#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "BitmapPixels.h"
#include "DialogTemplate.h"
#include "PageFixture.h"
#include "ProbePage.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "page/TaskDialogs.h"

namespace {

// What a task dialog's picture looked like once its WM_INITDIALOG was done.
struct PictureSeen {
    bool seen = false;
    HBITMAP loaded = nullptr;  // the bitmap the dialog manager put in the control
    bool loadedKept = false;   // still a bitmap after WM_INITDIALOG
    HBITMAP shown = nullptr;
    BitmapPixels pixels;
    SIZE area = {};    // the control's client area
    SIZE mapped = {};  // its template size in pixels
};

// The dialog under test: which thunk the module gives it, which control shows
// its picture and where the template puts it.
DLGPROC currentThunk;
int currentPicture;
RECT currentSize;  // the control's width and height in dialog units, at 0, 0
PictureSeen seen;

INT_PTR CALLBACK WatchingThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetDlgItem(dialog, currentPicture);
    if (message == WM_INITDIALOG && control)
        seen.loaded = reinterpret_cast<HBITMAP>(SendMessageW(control, STM_GETIMAGE, IMAGE_BITMAP, 0));
    const INT_PTR answer = currentThunk(dialog, message, wParam, lParam);
    if (message == WM_INITDIALOG && control) {
        BITMAP shape = {};
        seen.seen = true;
        seen.loadedKept = seen.loaded && GetObjectW(seen.loaded, sizeof(shape), &shape) != 0;
        seen.shown = reinterpret_cast<HBITMAP>(SendMessageW(control, STM_GETIMAGE, IMAGE_BITMAP, 0));
        seen.pixels = ReadBitmapPixels(seen.shown);
        RECT area = {};
        GetClientRect(control, &area);
        seen.area = {area.right, area.bottom};
        // The dialog manager maps the size itself, not the two corners.
        RECT mapped = currentSize;
        MapDialogRect(dialog, &mapped);
        seen.mapped = {mapped.right, mapped.bottom};
    }
    return answer;
}

struct TaskDialogCase {
    int dialog;
    DLGPROC thunk;
    int picture;
    WORD answer;
};

const TaskDialogCase kTaskDialogs[] = {
    {IDD_ALIGN_INTRO, AlignIntroThunk, IDB_ALIGN_INTRO, IDC_ALIGN},
    {IDD_ALIGN_RESULT, AlignResultThunk, IDB_ALIGN_RESULT, IDC_DONE},
    {IDD_CLEAN_INTRO, CleanIntroThunk, IDB_CLEAN_INTRO, IDC_CLEAN},
    {IDD_CLEAN_RESULT, CleanResultThunk, IDB_CLEAN_RESULT, IDC_DONE},
};

// The task dialogs run as the flows run them, through RunTaskDialog and their
// thunks, from the driver's resource DLL and from one whose dialogs use other
// fonts (8 to 16 points: the pixels a dialog unit takes grow with them as with
// the screen's scaling) and other picture shapes.
class TaskPictures : public testing::TestWithParam<const wchar_t*> {
protected:
    void SetUp() override
    {
        page = MakePage<ProbePage>(records);
        ASSERT_EQ(1, page->IsPageValid());
    }

    TestHostRecords records{GetParam(), L"Task Picture Test Printer"};
    PagePtr<ProbePage> page;
};

TEST_P(TaskPictures, EachPictureFillsItsControlAndIsReleasedWithTheDialog)
{
    ChainEntry registered(page.get());
    for (const TaskDialogCase& c : kTaskDialogs) {
        const DialogInfo info = ParseDialogTemplate(page->resources->LoadDialogTemplate(c.dialog));
        const DialogControl* picture = info.Find(c.picture);
        ASSERT_NE(nullptr, picture) << "dialog " << c.dialog;
        currentThunk = c.thunk;
        currentPicture = c.picture;
        currentSize = {0, 0, picture->cx, picture->cy};
        seen = PictureSeen{};
        page->answers = {c.answer};

        EXPECT_EQ(c.answer, page->RunTaskDialog(nullptr, c.dialog, WatchingThunk)) << "dialog " << c.dialog;
        ASSERT_TRUE(seen.seen) << "dialog " << c.dialog << " was shown with its picture";

        const std::string where =
            "dialog " + std::to_string(c.dialog) + " in a " + std::to_string(info.pointSize) + "-point font";
        EXPECT_EQ(seen.mapped.cx, seen.area.cx) << where << ": the control keeps its template size";
        EXPECT_EQ(seen.mapped.cy, seen.area.cy) << where << ": the control keeps its template size";
        EXPECT_EQ(seen.area.cx, seen.pixels.width) << where << ": the picture is as wide as its control";
        EXPECT_EQ(seen.area.cy, seen.pixels.height) << where << ": the picture is as high as its control";
        EXPECT_NE(seen.loaded, seen.shown) << where;
        EXPECT_FALSE(seen.loadedKept) << where << ": the bitmap the dialog manager loaded was deleted";
        const QuarterMeans stored = MeansOfQuarters(ReadBitmapResource(ServicesInstance(), c.picture));
        EXPECT_LT(LargestDifference(stored, MeansOfQuarters(seen.pixels)), 6.0)
            << where << ": the picture shown is bitmap " << c.picture;

        BITMAP shape = {};
        EXPECT_EQ(0, GetObjectW(seen.shown, sizeof(shape), &shape)) << where << ": the picture was released";
    }
}

INSTANTIATE_TEST_SUITE_P(ResourceDlls, TaskPictures, testing::Values(L"svcres.dll", L"picturetestres.dll"),
                         [](const testing::TestParamInfo<const wchar_t*>& info) {
                             return std::wstring(info.param) == L"svcres.dll" ? std::string("Driver")
                                                                              : std::string("OtherFonts");
                         });

}  // namespace
