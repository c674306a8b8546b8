#include <gtest/gtest.h>
#include <windows.h>

#include <initializer_list>
#include <vector>

#include "DialogTemplate.h"
#include "HostResourceRecord.h"
#include "ProgramFolder.h"
#include "TestResIds.h"
#include "resources/DialogTemplateReader.h"
#include "resources/PictureTemplate.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"

namespace {

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    // TRUE for WM_INITDIALOG lets the system set the default focus; 0 for the rest leaves each
    // message to the dialog manager.
    return message == WM_INITDIALOG;
}

// The copy must say what the original says, with SS_REALSIZECONTROL added to
// the picture controls `pictures` and nothing else changed.
void ExpectSameButPictures(const DialogInfo& original, const DialogInfo& copy, const std::vector<DWORD>& pictures,
                           const char* what)
{
    EXPECT_EQ(original.extended, copy.extended) << what;
    EXPECT_EQ(original.style, copy.style) << what;
    EXPECT_EQ(original.title, copy.title) << what;
    EXPECT_EQ(original.font, copy.font) << what;
    EXPECT_EQ(original.pointSize, copy.pointSize) << what;
    // A different count ends this helper here, because the loop indexes both lists with the same
    // i. Only the helper returns; the calling test goes on.
    ASSERT_EQ(original.controls.size(), copy.controls.size()) << what;
    for (size_t i = 0; i < original.controls.size(); ++i) {
        const DialogControl& a = original.controls[i];
        const DialogControl& b = copy.controls[i];
        bool picture = false;
        // Both the id and the kind must match, so a control that shares a listed id but is not a
        // picture has to keep its style.
        for (DWORD id : pictures)
            picture = picture || (a.id == id && a.Kind() == ControlKind::Picture);
        // The flag is OR-ed in, so a style that already has it stays equal. SS_REALSIZECONTROL is
        // 0x40: a visible child bitmap control goes from 0x5000000E to 0x5000004E.
        EXPECT_EQ(a.style | (picture ? SS_REALSIZECONTROL : 0), b.style) << what << ", control " << i;
        EXPECT_EQ(a.id, b.id) << what << ", control " << i;
        EXPECT_EQ(a.exStyle, b.exStyle) << what << ", control " << i;
        EXPECT_EQ(a.x, b.x) << what << ", control " << i;
        EXPECT_EQ(a.y, b.y) << what << ", control " << i;
        EXPECT_EQ(a.cx, b.cx) << what << ", control " << i;
        EXPECT_EQ(a.cy, b.cy) << what << ", control " << i;
        EXPECT_EQ(a.classAtom, b.classAtom) << what << ", control " << i;
        EXPECT_EQ(a.className, b.className) << what << ", control " << i;
        EXPECT_EQ(a.textOrdinal, b.textOrdinal) << what << ", control " << i;
        EXPECT_EQ(a.text, b.text) << what << ", control " << i;
    }
}

class PictureTemplate : public ::testing::Test {
protected:
    HostResourceRecord testHost{FileBesideProgram(L"testres.dll")};
    CResourceModule test{*testHost.AsResourceModule()};
    HostResourceRecord driverHost{FileBesideProgram(L"svcres.dll")};
    CResourceModule driver{*driverHost.AsResourceModule()};
};

TEST_F(PictureTemplate, OnlyABitmapControlNamedByItsOwnIdIsAPicture)
{
    for (int id : {TEST_PICTURES, TEST_PICTURES_EX}) {
        DWORD size = 0;
        const DLGTEMPLATE* original = test.LoadDialogTemplate(id, &size);
        ASSERT_NE(nullptr, original) << "dialog " << id;
        const CPictureTemplate shown(original, size);
        ASSERT_NE(original, shown.Get()) << "dialog " << id << " has a picture, so it is shown from a copy";
        EXPECT_EQ(1, shown.Pictures()) << "dialog " << id;
        EXPECT_EQ(0u, reinterpret_cast<UINT_PTR>(shown.Get()) % 4) << "templates are read on DWORD boundaries";
        const DialogInfo before = ParseDialogTemplate(original);
        EXPECT_EQ(id == TEST_PICTURES_EX, before.extended);
        ExpectSameButPictures(before, ParseDialogTemplate(shown.Get()), {IDB_ALIGN_INTRO},
                              id == TEST_PICTURES ? "DIALOG" : "DIALOGEX");
    }
}

TEST_F(PictureTemplate, TemplatesWithoutPicturesAreShownAsTheyAre)
{
    const struct {
        CResourceModule* module;
        int id;
    } cases[] = {{&test, TEST_DIALOG}, {&driver, IDD_ALIGN_SELECT}, {&driver, IDD_SERVICES}};
    for (const auto& c : cases) {
        DWORD size = 0;
        const DLGTEMPLATE* original = c.module->LoadDialogTemplate(c.id, &size);
        ASSERT_NE(nullptr, original) << "dialog " << c.id;
        const CPictureTemplate shown(original, size);
        // Pointer equality, not equal content: without pictures no copy stands in for the
        // template.
        EXPECT_EQ(original, shown.Get()) << "dialog " << c.id;
        EXPECT_EQ(0, shown.Pictures()) << "dialog " << c.id;
    }
    // A null template with size 0 is accepted and comes back as null.
    const CPictureTemplate none(nullptr, 0);
    EXPECT_EQ(nullptr, none.Get());
}

// A title that never ends: the reading stops at the end of the template's
// bytes and the original is handed back.
TEST_F(PictureTemplate, ADamagedTemplateIsHandedBackAsItIs)
{
    // Each word starts as a non-zero character, so past the fields set below no terminator turns
    // up in all 65536 bytes. The header fills words 0 to 8, menu and class take 9 and 10, and the
    // title starts at word 11.
    std::vector<WORD> words(0x8000, L'x');
    const DWORD style = DS_SETFONT | WS_POPUP;
    // The style is 0x80000040, stored low word first: 0x0040, then 0x8000. These are not the 1 and
    // 0xFFFF that open an extended template, so this one reads as a plain DIALOG.
    words[0] = LOWORD(style);
    words[1] = HIWORD(style);
    words[2] = words[3] = 0;  // extended style
    words[4] = 1;             // one control
    words[5] = words[6] = 0;
    words[7] = 100;
    words[8] = 50;
    words[9] = 0;   // no menu
    words[10] = 0;  // the dialog class
    const auto* damaged = reinterpret_cast<const DLGTEMPLATE*>(words.data());
    const CPictureTemplate shown(damaged, static_cast<DWORD>(words.size() * sizeof(WORD)));
    EXPECT_EQ(damaged, shown.Get());
    EXPECT_EQ(0, shown.Pictures());
}

// A template written word by word, at an address of a chosen remainder mod 4:
// controls start where the dialog manager looks for them, on the next DWORD
// boundary of their address.
class PlacedTemplate {
public:
    explicit PlacedTemplate(size_t remainder) : first(remainder / 2) { words.assign(first, 0); }
    PlacedTemplate& Add(std::initializer_list<WORD> more)
    {
        words.insert(words.end(), more);
        return *this;
    }
    PlacedTemplate& Dword(DWORD value) { return Add({LOWORD(value), HIWORD(value)}); }
    PlacedTemplate& AlignControl()
    {
        while (reinterpret_cast<UINT_PTR>(words.data() + words.size()) % 4 != 0)
            words.push_back(0);
        return *this;
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words.data() + first); }
    DWORD Size() const { return static_cast<DWORD>((words.size() - first) * sizeof(WORD)); }
    // Room for every word the test adds, so that the address does not move.
    void Reserve() { words.reserve(256); }

private:
    size_t first;
    std::vector<WORD> words;
};

// The template is read as the dialog manager reads it, and the copy it is
// shown from says the same: a resource at an address 2 mod 4 gets a copy on a
// DWORD boundary with each control moved to its own boundary there, a point
// size of 0x7FFF (the message box font) has no typeface after it, and the
// class ordinal 2 is the static class as 0x82 is.
TEST_F(PictureTemplate, TheCopyIsReadAsTheDialogManagerReadsTheResource)
{
    const struct {
        const char* what;
        size_t remainder;  // of the template's address, mod 4
        bool messageBoxFont;
        WORD staticOrdinal;
    } cases[] = {{"at an address 2 mod 4", 2, false, 0x0082},
                 {"with the message box font", 0, true, 0x0082},
                 {"with the message box font at an address 2 mod 4", 2, true, 0x0082},
                 {"with the static class as ordinal 2", 0, false, 0x0002}};
    for (const auto& c : cases) {
        PlacedTemplate placed(c.remainder);
        placed.Reserve();
        // The vector's block lies on a DWORD boundary; the template starts `remainder` bytes into it.
        ASSERT_EQ(c.remainder, reinterpret_cast<UINT_PTR>(placed.Get()) % 4) << c.what;
        placed.Dword(WS_POPUP | WS_CAPTION | (c.messageBoxFont ? DS_SETFONT : 0)).Dword(0);
        placed.Add({2, 0, 0, 120, 60, 0, 0, 0});
        if (c.messageBoxFont)
            placed.Add({0x7FFF});
        placed.AlignControl()
            .Dword(WS_CHILD | WS_VISIBLE | SS_BITMAP)
            .Dword(0)
            .Add({4, 4, 40, 30, IDB_ALIGN_INTRO, 0xFFFF, c.staticOrdinal, 0xFFFF, IDB_ALIGN_INTRO, 0});
        placed.AlignControl()
            .Dword(WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON)
            .Dword(0)
            .Add({60, 40, 50, 14, IDOK, 0xFFFF, 0x0080, L'O', L'K', 0, 0});

        EXPECT_TRUE(IsWholeDialogTemplate(placed.Get(), placed.Size())) << c.what;
        const CPictureTemplate shown(placed.Get(), placed.Size());
        EXPECT_EQ(1, shown.Pictures()) << c.what;
        ASSERT_NE(placed.Get(), shown.Get()) << c.what;
        EXPECT_EQ(0u, reinterpret_cast<UINT_PTR>(shown.Get()) % 4) << c.what << ": handed over on a DWORD boundary";

        HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), shown.Get(), nullptr, PlainDialogProc, 0);
        ASSERT_NE(nullptr, dialog) << c.what << ": error " << GetLastError();
        HWND picture = GetDlgItem(dialog, IDB_ALIGN_INTRO);
        HWND ok = GetDlgItem(dialog, IDOK);
        ASSERT_NE(nullptr, picture) << c.what;
        ASSERT_NE(nullptr, ok) << c.what;
        wchar_t pictureClass[16] = {}, text[8] = {};
        GetClassNameW(picture, pictureClass, 16);
        GetWindowTextW(ok, text, 8);
        EXPECT_STREQ(L"Static", pictureClass) << c.what;
        EXPECT_EQ(DWORD(SS_BITMAP | SS_REALSIZECONTROL),
                  GetWindowLongW(picture, GWL_STYLE) & (SS_TYPEMASK | SS_REALSIZECONTROL))
            << c.what;
        EXPECT_STREQ(L"OK", text) << c.what;
        DestroyWindow(dialog);
    }
}

// With the copy, the dialog manager leaves each picture the size of its
// rectangle in dialog units, which the font decides, not the bitmap.
TEST_F(PictureTemplate, EachDriverPictureKeepsItsRectangle)
{
    HMODULE services = LoadLibraryW(FileBesideProgram(L"services.dll").c_str());
    ASSERT_NE(nullptr, services);
    const struct {
        int dialog;
        int picture;
    } cases[] = {{IDD_ALIGN_INTRO, IDB_ALIGN_INTRO},
                 {IDD_ALIGN_RESULT, IDB_ALIGN_RESULT},
                 {IDD_CLEAN_INTRO, IDB_CLEAN_INTRO},
                 {IDD_CLEAN_RESULT, IDB_CLEAN_RESULT}};
    for (const auto& c : cases) {
        DWORD size = 0;
        const DLGTEMPLATE* original = driver.LoadDialogTemplate(c.dialog, &size);
        ASSERT_NE(nullptr, original) << "dialog " << c.dialog;
        const CPictureTemplate shown(original, size);
        EXPECT_EQ(1, shown.Pictures()) << "dialog " << c.dialog;
        const DialogInfo info = ParseDialogTemplate(original);
        ExpectSameButPictures(info, ParseDialogTemplate(shown.Get()), {static_cast<DWORD>(c.picture)}, "driver");
        const DialogControl* picture = info.Find(c.picture);
        ASSERT_NE(nullptr, picture) << "dialog " << c.dialog;

        SetLastError(0xDEADBEEF);
        HWND dialog = CreateDialogIndirectParamW(services, shown.Get(), nullptr, PlainDialogProc, 0);
        ASSERT_NE(nullptr, dialog) << "dialog " << c.dialog << ", last error " << GetLastError();
        // The dialog manager maps the size itself, not the two corners.
        RECT expected = {0, 0, picture->cx, picture->cy};
        // From a zero origin, right and bottom become the size in pixels. Mapping corners can
        // round differently: with a base width of 7, x 1 and cx 2 give 5 - 2 = 3 by corners but 4
        // by size.
        MapDialogRect(dialog, &expected);
        RECT area = {};
        GetClientRect(GetDlgItem(dialog, c.picture), &area);
        EXPECT_EQ(expected.right, area.right) << "dialog " << c.dialog;
        EXPECT_EQ(expected.bottom, area.bottom) << "dialog " << c.dialog;
        DestroyWindow(dialog);
    }
    // services was the instance handle for the dialogs, so it is freed after the last one is
    // destroyed.
    FreeLibrary(services);
}

}  // namespace
