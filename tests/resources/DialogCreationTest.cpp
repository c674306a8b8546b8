/*
 * Creates the service dialogs as real windows and checks what the dialog manager made of them. A
 * template is read through the resource module from svcres.dll, while the window gets services.dll
 * as its instance, so picture and icon numbers in the template are looked up in services.dll. The
 * first test reads those pictures and the icon directly from that DLL; the others create a dialog,
 * query its controls by message and destroy it. The fixture loads services.dll before each test
 * and frees it afterwards.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "HostResourceRecord.h"
#include "ProgramFolder.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"

namespace {

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    // TRUE for WM_INITDIALOG lets the dialog manager set the first focus; FALSE for the rest
    // leaves those messages to its default handling.
    return message == WM_INITDIALOG;
}

// Gives 0 x 0 for a null handle or one GetObject rejects, so a picture that was not found fails
// the size checks.
SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP info = {};
    if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info))
        return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

// The dialogs of the driver's resource DLL created the way the module creates
// them: templates from svcres.dll, instance services.dll, whose pictures and
// icon the dialog manager must find.
class DialogCreation : public ::testing::Test {
protected:
    void SetUp() override
    {
        services = LoadLibraryW(FileBesideProgram(L"services.dll").c_str());
        ASSERT_NE(nullptr, services) << "services.dll beside the test";
    }
    void TearDown() override
    {
        if (services)
            FreeLibrary(services);
    }

    // Returns null both when the template is missing and when the window cannot be created. The
    // caller destroys the window.
    HWND Create(int id, HWND parent)
    {
        const DLGTEMPLATE* dialog = resources.LoadDialogTemplate(id);
        if (!dialog)
            return nullptr;
        return CreateDialogIndirectParamW(services, dialog, parent, PlainDialogProc, 0);
    }

    HMODULE services = nullptr;
    // Declared before resources, which is initialized from it; members are built in the order of
    // declaration.
    HostResourceRecord host{FileBesideProgram(L"svcres.dll")};
    CResourceModule resources{*host.AsResourceModule()};
};

TEST_F(DialogCreation, ModuleHoldsThePicturesAndTheIcon)
{
    for (int id : {IDB_ALIGN_INTRO, IDB_CLEAN_INTRO, IDB_ALIGN_RESULT, IDB_CLEAN_RESULT}) {
        HRSRC found = FindResourceW(services, MAKEINTRESOURCEW(id), RT_BITMAP);
        ASSERT_NE(nullptr, found) << "bitmap " << id;
        // A bitmap resource has no file header, so its data begins with the BITMAPINFOHEADER.
        const auto* header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(services, found)));
        ASSERT_NE(nullptr, header) << "bitmap " << id;
        EXPECT_EQ(120, header->biWidth) << "bitmap " << id;
        EXPECT_EQ(170, header->biHeight) << "bitmap " << id;
        EXPECT_EQ(4, header->biBitCount) << "bitmap " << id;
    }

    HRSRC group = FindResourceW(services, MAKEINTRESOURCEW(IDI_SERVICES), RT_GROUP_ICON);
    ASSERT_NE(nullptr, group);
    const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(services, group)));
    ASSERT_NE(nullptr, directory);
    // The icon directory opens with three WORDs, the last being the image count, hence offset 4.
    // The entries follow at offset 6, each beginning with width, height and colour count in one
    // byte apiece.
    EXPECT_EQ(1, *reinterpret_cast<const WORD*>(directory + 4)) << "one image";
    const BYTE* entry = directory + 6;
    EXPECT_EQ(32, entry[0]) << "32 pixels wide";
    EXPECT_EQ(32, entry[1]) << "32 pixels high";
    EXPECT_EQ(16, entry[2]) << "16 colours";
}

TEST_F(DialogCreation, TaskDialogsShowTheirPictures)
{
    struct Case {
        int dialog;
        int picture;
    };
    const Case cases[] = {
        {IDD_ALIGN_INTRO, IDB_ALIGN_INTRO},
        {IDD_ALIGN_RESULT, IDB_ALIGN_RESULT},
        {IDD_CLEAN_INTRO, IDB_CLEAN_INTRO},
        {IDD_CLEAN_RESULT, IDB_CLEAN_RESULT},
    };
    for (const Case& c : cases) {
        // A marker value: if it turns up in the message, the failed creation set no error of its
        // own.
        SetLastError(0xDEADBEEF);
        HWND dialog = Create(c.dialog, nullptr);
        ASSERT_NE(nullptr, dialog) << "dialog " << c.dialog << " is created, last error " << GetLastError();
        HWND picture = GetDlgItem(dialog, c.picture);
        ASSERT_NE(nullptr, picture) << "dialog " << c.dialog;
        auto bitmap = reinterpret_cast<HBITMAP>(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
        const SIZE size = BitmapSize(bitmap);
        EXPECT_EQ(120, size.cx) << "dialog " << c.dialog << " shows bitmap " << c.picture;
        EXPECT_EQ(170, size.cy) << "dialog " << c.dialog << " shows bitmap " << c.picture;
        DestroyWindow(dialog);
    }
}

TEST_F(DialogCreation, PatternChoiceIsCreatedWithItsButtons)
{
    HWND dialog = Create(IDD_ALIGN_SELECT, nullptr);
    ASSERT_NE(nullptr, dialog);
    // Walks from the first id of set A to the last of set C, so the ids of the three sets must run
    // on without a gap.
    for (int id = IDC_SET_A_FIRST; id <= IDC_SET_C_LAST; ++id) {
        HWND button = GetDlgItem(dialog, id);
        ASSERT_NE(nullptr, button) << "radio button " << id;
        EXPECT_EQ(BST_UNCHECKED, SendMessageW(button, BM_GETCHECK, 0, 0)) << "radio button " << id << " starts clear";
    }
    // BM_CLICK acts as a mouse click and notifies the parent. A plain radio button leaves its
    // check mark to the parent, and PlainDialogProc sets none, so the button stays clear; an
    // automatic one would check itself.
    SendMessageW(GetDlgItem(dialog, IDC_SET_A_FIRST), BM_CLICK, 0, 0);
    EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(dialog, IDC_SET_A_FIRST))
        << "a plain radio button does not check itself when clicked";
    DestroyWindow(dialog);
}

TEST_F(DialogCreation, ServicesPageIsAChildWithTheIcon)
{
    // The page is a child window and cannot exist without a parent, so a bare window of the
    // system's dialog class stands in for the property sheet.
    HWND frame = CreateWindowExW(0, L"#32770", L"frame", WS_OVERLAPPEDWINDOW, 0, 0, 500, 500, nullptr, nullptr, nullptr,
                                 nullptr);
    ASSERT_NE(nullptr, frame);
    HWND page = Create(IDD_SERVICES, frame);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(frame, GetParent(page)) << "the page is a child of its frame";
    EXPECT_FALSE(IsWindowEnabled(page)) << "the template is disabled until the sheet enables it";
    HWND icon = GetDlgItem(page, IDC_SERVICES_ICON);
    ASSERT_NE(nullptr, icon);
    EXPECT_NE(0, SendMessageW(icon, STM_GETICON, 0, 0)) << "icon 271 was found in services.dll";
    for (int id : {IDC_ALIGN_BUTTON, IDC_CLEAN_BUTTON, IDC_NOTICE, IDC_MAINTAIN_GROUP})
        EXPECT_NE(nullptr, GetDlgItem(page, id)) << "control " << id;
    // Destroying the frame destroys the page with it.
    DestroyWindow(frame);
}

}  // namespace
