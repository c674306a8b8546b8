/*
 * Compares the contents of the two resource DLLs, svcres.dll and svcpmlres.dll, with tables of
 * expected values. The fixture builds a host record for one DLL and a resource module from it;
 * strings and data come through the module's loaders, and templates go on through
 * ParseDialogTemplate to become a list of controls with kind, place and text. ResourceSize
 * bypasses those loaders and asks Windows directly, with 0 standing for a resource that is not
 * there. It needs the module's DLL handle, so a load has to come first.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "DialogTemplate.h"
#include "HostResourceRecord.h"
#include "ProgramFolder.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"

namespace {

// The id, -1 as a DWORD, of controls that have none of their own, such as fixed texts. The tests
// find these by kind, text or place instead.
constexpr DWORD kNoId = 0xFFFFFFFF;

// Looks only under the neutral language, 0. The result 0 also means the resource is absent, and
// the tests use it to prove that something was left out.
DWORD ResourceSize(HMODULE module, WORD type, int id)
{
    HRSRC found = FindResourceExW(module, MAKEINTRESOURCEW(type), MAKEINTRESOURCEW(id), 0);
    return found ? SizeofResource(module, found) : 0;
}

// The driver's resource DLL as the module reaches it: through a copy of a
// host's record.
class DriverResources : public ::testing::Test {
protected:
    // The name is a parameter so that a derived fixture can run on another DLL. The host has to be
    // declared before resources, because resources is initialized from it.
    explicit DriverResources(const wchar_t* name = L"svcres.dll")
        : host(FileBesideProgram(name)), resources(*host.AsResourceModule())
    {}

    // ASSERT macros cannot be used in a function that returns a value. A missing dialog is
    // therefore recorded as a failure and an empty DialogInfo returned, and the caller's checks go
    // on to fail without touching a null template.
    DialogInfo Dialog(int id)
    {
        const DLGTEMPLATE* dialog = resources.LoadDialogTemplate(id);
        if (!dialog) {
            ADD_FAILURE() << "dialog " << id << " is missing";
            return DialogInfo();
        }
        return ParseDialogTemplate(dialog);
    }

    DWORD DataSize(WORD type, int id)
    {
        // Comes first because the next line reads the module handle directly instead of going
        // through a loader.
        resources.LoadModule();
        return ResourceSize(resources.module, type, id);
    }

    HostResourceRecord host;
    CResourceModule resources;
};

// Shared by the page and the task dialogs. Without DS_SETFONT a template holds no size or
// typeface, so the flag is checked along with them.
void ExpectFont(const DialogInfo& dialog, int id)
{
    EXPECT_TRUE(dialog.style & DS_SETFONT) << "dialog " << id << " sets its font";
    EXPECT_EQ(8, dialog.pointSize) << "dialog " << id;
    EXPECT_EQ(L"MS Shell Dlg", dialog.font) << "dialog " << id;
}

TEST_F(DriverResources, StringsAreExact)
{
    struct Case {
        UINT id;
        const wchar_t* text;
    };
    const Case cases[] = {
        {IDS_CAPTION, L"Orvel 310C Series Inkline Services"},
        {IDS_BUSY_NOTICE, L"Do not start an operation until the current one has finished."},
        {IDS_VALUE_EACH_GROUP, L"You must enter a value in each group."},
        {IDS_DOC_MAINTENANCE, L"Maintenance"},
        {IDS_DOC_ALIGNMENT, L"Alignment"},
        {IDS_DOC_SELECTIONS, L"Selections"},
        {IDS_DOC_ACCURACY, L"Accuracy"},
        {IDS_DOC_CLEAN, L"Clean"},
        {IDS_DOC_PRIME, L"Prime"},
    };
    for (const Case& c : cases) {
        wchar_t buffer[256] = {};
        const int count = resources.LoadResString(c.id, buffer, 256);
        // The count is that of the characters without the terminator, as wcslen gives it.
        EXPECT_EQ(static_cast<int>(wcslen(c.text)), count) << "string " << c.id;
        EXPECT_EQ(std::wstring(c.text), buffer) << "string " << c.id;
    }
}

TEST_F(DriverResources, PageKindsAreOneByteEach)
{
    struct Case {
        int id;
        unsigned char kind;
    };
    for (const Case& c : {Case{IDR_KIND_ALIGNMENT, 1}, Case{IDR_KIND_ACCURACY, 3}}) {
        const auto* data = static_cast<const unsigned char*>(resources.LoadCustomResource(c.id, RT_SERVICES_DATA));
        ASSERT_NE(nullptr, data) << "resource " << c.id;
        EXPECT_EQ(c.kind, data[0]) << "resource " << c.id;
        // The size is checked as well as the value, since a longer resource with the right first
        // byte would pass the check above.
        EXPECT_EQ(1u, DataSize(RT_SERVICES_DATA, c.id)) << "resource " << c.id;
    }
}

TEST_F(DriverResources, StreamsAndGlyphImagesHaveTheirSizes)
{
    struct Case {
        WORD type;
        int id;
        DWORD size;
    };
    // The two entries of size 0 must be absent: the alignment and accuracy streams belong to
    // svcpmlres.dll.
    const Case cases[] = {
        {RT_PRINTER_STREAM, IDR_STREAM_CLEAN, 112265}, {RT_PRINTER_STREAM, IDR_STREAM_PRIME, 112265},
        {RT_SERVICES_DATA, IDR_GLYPHS_DIGITS, 5040},   {RT_SERVICES_DATA, IDR_GLYPHS_LETTERS, 7128},
        {RT_PRINTER_STREAM, IDR_STREAM_ALIGNMENT, 0},  {RT_PRINTER_STREAM, IDR_STREAM_ACCURACY, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.size, DataSize(c.type, c.id)) << "type " << c.type << ", id " << c.id;

    DWORD size = 0;
    const auto* clean = static_cast<const unsigned char*>(resources.LoadPrinterStream(IDR_STREAM_CLEAN, &size));
    ASSERT_NE(nullptr, clean);
    EXPECT_EQ('$', clean[0]) << "a stream starts with a packet";
    EXPECT_NE(nullptr, resources.LoadCustomResource(IDR_GLYPHS_DIGITS, RT_SERVICES_DATA));
}

// Gives an empty vector if the file cannot be opened, is empty or is not read in full, so the
// caller needs just one check.
std::vector<unsigned char> FileBytes(const std::wstring& path)
{
    std::vector<unsigned char> bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    bytes.resize(GetFileSize(file, nullptr));
    DWORD read = 0;
    if (!bytes.empty() &&
        (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size()))
        bytes.clear();
    CloseHandle(file);
    return bytes;
}

TEST(GeneratedResources, AreEmbeddedByteForByte)
{
    struct Case {
        const wchar_t* dll;
        WORD type;
        int id;
        std::wstring file;
    };
    // The macros in front of the names expand to string literals, which the compiler joins with
    // the name into one path.
    const Case cases[] = {
        {L"svcres.dll", RT_PRINTER_STREAM, IDR_STREAM_CLEAN, SVCRES_GENERATED L"clean.prn"},
        {L"svcres.dll", RT_PRINTER_STREAM, IDR_STREAM_PRIME, SVCRES_GENERATED L"prime.prn"},
        {L"svcres.dll", RT_SERVICES_DATA, IDR_GLYPHS_DIGITS, SVCRES_GENERATED L"digits.bin"},
        {L"svcres.dll", RT_SERVICES_DATA, IDR_GLYPHS_LETTERS, SVCRES_GENERATED L"letters.bin"},
        {L"svcpmlres.dll", RT_PRINTER_STREAM, IDR_STREAM_ALIGNMENT, SVCPMLRES_GENERATED L"pml-alignment.prn"},
        {L"svcpmlres.dll", RT_PRINTER_STREAM, IDR_STREAM_ACCURACY, SVCPMLRES_GENERATED L"pml-accuracy.prn"},
    };
    for (const Case& c : cases) {
        // A narrow copy of the path that serves only the failure messages.
        const std::string name(c.file.begin(), c.file.end());
        const std::vector<unsigned char> expected = FileBytes(c.file);
        ASSERT_FALSE(expected.empty()) << name << " was generated";
        // The DLL changes from case to case, so each case builds its own host record and module.
        HostResourceRecord host(FileBesideProgram(c.dll));
        CResourceModule resources(*host.AsResourceModule());
        // Has to precede the size check, which reads resources.module: no explicit LoadModule is
        // called here.
        const void* data = resources.LoadCustomResource(c.id, c.type);
        ASSERT_NE(nullptr, data) << name;
        // A fatal check, because memcmp below reads expected.size() bytes from the resource and
        // must not run past its end.
        ASSERT_EQ(expected.size(), ResourceSize(resources.module, c.type, c.id)) << name;
        EXPECT_EQ(0, memcmp(expected.data(), data, expected.size())) << name;
    }
}

TEST_F(DriverResources, ServicesPageTemplateIsFixed)
{
    const DialogInfo page = Dialog(IDD_SERVICES);
    EXPECT_EQ(L"Services", page.title);
    EXPECT_EQ(227, page.cx);
    EXPECT_EQ(215, page.cy);
    // The mask also holds WS_POPUP, which the expected value lacks, so the page must not be a
    // popup.
    EXPECT_EQ(DWORD(WS_CHILD | WS_DISABLED | WS_CAPTION), page.style & (WS_CHILD | WS_POPUP | WS_DISABLED | WS_CAPTION))
        << "a child page, disabled, with a caption";
    ExpectFont(page, IDD_SERVICES);

    struct Expected {
        DWORD id;
        ControlKind kind;
        short x, y, cx, cy;
        const wchar_t* text;  // null: any text but an empty one
        WORD ordinal;
    };
    // In the order of the template: the loop below compares by index, so moving a control in the
    // resource means moving its row here. Places and sizes are in dialog units.
    const Expected expected[] = {
        {IDC_MAINTAIN_GROUP, ControlKind::GroupBox, 10, 11, 208, 126, L"Maintain My Printer", 0},
        {IDC_NOTICE, ControlKind::CentredText, 23, 140, 184, 36, nullptr, 0},
        {IDC_SELECT_TEXT, ControlKind::Text, 54, 30, 151, 21, L"Select the maintenance task you wish to perform.", 0},
        {IDC_ALIGN_BUTTON, ControlKind::PushButton, 21, 65, 9, 9, L"", 0},
        {IDC_ALIGN_TEXT, ControlKind::Text, 42, 65, 87, 9, L"Align the print cartridges.", 0},
        {IDC_CLEAN_BUTTON, ControlKind::PushButton, 21, 84, 9, 9, L"", 0},
        {IDC_CLEAN_TEXT, ControlKind::Text, 42, 84, 87, 9, L"Clean the print cartridges.", 0},
        {IDC_SERVICES_ICON, ControlKind::Icon, 22, 30, 20, 20, nullptr, IDI_SERVICES},
    };
    // Fatal, since the loop indexes page.controls by the length of the table. It also rules out
    // extra controls.
    ASSERT_EQ(std::size(expected), page.controls.size());
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        const DialogControl& c = page.controls[i];
        EXPECT_EQ(e.id, c.id) << "control " << i << " of the page";
        EXPECT_STREQ(KindName(e.kind), KindName(c.Kind())) << "control " << e.id;
        EXPECT_EQ(e.x, c.x) << "control " << e.id;
        EXPECT_EQ(e.y, c.y) << "control " << e.id;
        EXPECT_EQ(e.cx, c.cx) << "control " << e.id;
        EXPECT_EQ(e.cy, c.cy) << "control " << e.id;
        // A control names its content either by text or by resource number. The ordinal is 0 for a
        // text, and IDI_SERVICES for the icon.
        EXPECT_EQ(e.ordinal, c.textOrdinal) << "control " << e.id;
        if (e.text) {
            EXPECT_EQ(std::wstring(e.text), c.text) << "control " << e.id;
        } else if (!e.ordinal) {
            EXPECT_FALSE(c.text.empty()) << "control " << e.id << " has a text";
        }
    }
    for (DWORD button : {DWORD(IDC_ALIGN_BUTTON), DWORD(IDC_CLEAN_BUTTON)})
        EXPECT_TRUE(page.Find(button)->style & WS_TABSTOP) << "button " << button << " is a tab stop";
}

// One expected control. A null text is not compared, as for the pictures, which are identified by
// their ordinal.
struct TaskControl {
    DWORD id;
    ControlKind kind;
    const wchar_t* text;
    WORD ordinal;
};

// The controls are looked up by id, so their order here is free, but the list must be complete:
// the test also compares its length with the number of controls in the template.
struct TaskDialog {
    int id;
    const wchar_t* title;
    std::vector<TaskControl> controls;
};

// Texts are compared character by character, so spacing counts: two of the alignment titles have
// two spaces after the first word and the third has one, and the Done label ends in a space. The
// ampersand marks the access key.
const TaskDialog kTaskDialogs[] = {
    {IDD_ALIGN_INTRO,
     L"Align  Print Cartridges",
     {{IDB_ALIGN_INTRO, ControlKind::Picture, nullptr, IDB_ALIGN_INTRO},
      {IDC_ALIGN_TEXT1, ControlKind::Text,
       L"This procedure aligns the printheads to give you the best possible print quality.", 0},
      {IDC_ALIGN_TEXT2, ControlKind::Text,
       L"Click \"Align\" to align the printheads now.  This takes about one minute and uses two sheets of paper.", 0},
      {IDC_ALIGN, ControlKind::DefaultPushButton, L"A&lign", 0},
      {IDCANCEL, ControlKind::PushButton, L"Cancel", 0}}},
    {IDD_ALIGN_SELECT,
     L"Align Print Cartridges",
     {{IDC_CONTINUE, ControlKind::DefaultPushButton, L"C&ontinue", 0},
      {IDCANCEL, ControlKind::PushButton, L"Cancel", 0}}},
    {IDD_ALIGN_RESULT,
     L"Align  Print Cartridges",
     {{IDB_ALIGN_RESULT, ControlKind::Picture, nullptr, IDB_ALIGN_RESULT},
      {IDC_RESULT_TEXT1, ControlKind::Text,
       L"A page is printing with two aligned patterns: a square and a cross.  The lines in these patterns should be "
       L"straight, like the example on the left.",
       0},
      {IDC_RESULT_TEXT2, ControlKind::Text,
       L"If the printed patterns look like the example on the left, click \"Done\".  Otherwise click \"Align\" to "
       L"repeat the alignment.",
       0},
      {IDC_DONE, ControlKind::DefaultPushButton, L"&Done ", 0},
      {IDC_ALIGN, ControlKind::PushButton, L"A&lign", 0}}},
    {IDD_CLEAN_INTRO,
     L"Clean Print Cartridges",
     {{IDB_CLEAN_INTRO, ControlKind::Picture, nullptr, IDB_CLEAN_INTRO},
      {IDC_CLEAN_TEXT1, ControlKind::Text,
       L"If your document looks similar to the example on the left, the print cartridges need to be cleaned.  This "
       L"takes about 2 minutes and uses 1 sheet of paper.",
       0},
      {IDC_CLEAN_TEXT2, ControlKind::Text, L"Click \"Clean\" to clean the print cartridges now.", 0},
      {IDC_CLEAN, ControlKind::DefaultPushButton, L"C&lean", 0},
      {IDCANCEL, ControlKind::PushButton, L"Cancel", 0}}},
    {IDD_CLEAN_RESULT,
     L"Clean Print Cartridges",
     {{IDB_CLEAN_RESULT, ControlKind::Picture, nullptr, IDB_CLEAN_RESULT},
      {IDC_CLEANED_TEXT1, ControlKind::Text, L"A page is printing that shows the results of the intermediate clean.",
       0},
      {IDC_CLEANED_TEXT2, ControlKind::Text,
       L"Examine the text and color boxes beneath the dotted line.  If the print quality looks good, click \"Done\". "
       L"Otherwise, click \"Prime\" to prime the print cartridges.",
       0},
      {IDC_CLEANED_TEXT3, ControlKind::Text,
       L"Priming uses a lot of ink.  Unless the print cartridges are new, do not proceed with the Prime.", 0},
      {IDC_CLEANED_TEXT4, ControlKind::Text, L"This takes about two minutes and uses one sheet of paper.", 0},
      {IDC_DONE, ControlKind::DefaultPushButton, L"&Done ", 0},
      {IDC_PRIME, ControlKind::PushButton, L"P&rime", 0}}},
};

TEST_F(DriverResources, TaskDialogsHoldTheirControls)
{
    for (const TaskDialog& expected : kTaskDialogs) {
        const DialogInfo dialog = Dialog(expected.id);
        const int id = expected.id;
        EXPECT_EQ(std::wstring(expected.title), dialog.title) << "dialog " << id;
        // Every one of these bits must be set. WS_CHILD is added to the mask below but not to the
        // expected value, so it must be clear.
        const DWORD frame = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        EXPECT_EQ(frame, dialog.style & (frame | WS_CHILD))
            << "dialog " << id << ": a captioned modal popup with a close box";
        ExpectFont(dialog, id);

        for (const TaskControl& e : expected.controls) {
            const DialogControl* c = dialog.Find(e.id);
            // Fatal because the checks after it dereference the pointer.
            ASSERT_NE(nullptr, c) << "dialog " << id << " lacks control " << e.id;
            EXPECT_STREQ(KindName(e.kind), KindName(c->Kind())) << "dialog " << id << ", control " << e.id;
            EXPECT_EQ(e.ordinal, c->textOrdinal) << "dialog " << id << ", control " << e.id;
            if (e.text) {
                EXPECT_EQ(std::wstring(e.text), c->text) << "dialog " << id << ", control " << e.id;
            }
        }

        size_t withIds = 0, defaults = 0;
        for (const DialogControl& c : dialog.controls) {
            // Leaves out controls without an id and the radio buttons of the three sets, which
            // have a test of their own. For the pattern choice dialog this leaves just Continue
            // and Cancel, the two rows in its table.
            if (c.id != kNoId && !(c.id >= IDC_SET_A_FIRST && c.id <= IDC_SET_C_LAST))
                ++withIds;
            if (c.Kind() == ControlKind::DefaultPushButton)
                ++defaults;
        }
        EXPECT_EQ(expected.controls.size(), withIds) << "dialog " << id << " has no controls beyond the listed ones";
        EXPECT_EQ(1u, defaults) << "dialog " << id << " has one default button";
    }
}

// The right and bottom edges lie just outside the control: x 20 with width 9 gives left 20 and
// right 29.
RECT Rect(const DialogControl& c)
{
    return RECT{c.x, c.y, c.x + c.cx, c.y + c.cy};
}

// Shared edges count as inside, so a control may touch the border of its box.
bool Contains(const RECT& outer, const RECT& inner)
{
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// Checks the dialog by its geometry instead of a table of coordinates. For each set it finds the
// group box by its text and the eleven buttons by their ids, then looks in the column above each
// button for its label and its two sample lines. The layout can shift without breaking the test as
// long as these relations hold.
TEST_F(DriverResources, PatternChoiceHasThreeRowsOfElevenPlainRadioButtons)
{
    const DialogInfo dialog = Dialog(IDD_ALIGN_SELECT);
    std::vector<std::wstring> texts;
    // Collects the plain texts without an id in template order and compares the whole list, so a
    // column label made as plain text without an id would show up as an extra entry.
    for (const DialogControl& c : dialog.controls)
        if (c.id == kNoId && c.Kind() == ControlKind::Text)
            texts.push_back(c.text);
    const std::vector<std::wstring> expectedTexts = {
        L"A page is printing with three sets of alignment patterns.",
        L"Examine the page and select the best aligned pattern in each set, then click \"Continue\".",
    };
    EXPECT_EQ(expectedTexts, texts);

    struct Set {
        wchar_t letter;
        DWORD first;
    };
    short previousBottom = 0;
    // Filled while set B is checked and read for set C, so the sets must be visited in this order.
    short setBLineHeight = 0;
    for (const Set& set : {Set{L'A', IDC_SET_A_FIRST}, Set{L'B', IDC_SET_B_FIRST}, Set{L'C', IDC_SET_C_FIRST}}) {
        // The text in the template begins with a space, and the set's letter completes it.
        const std::wstring boxText = std::wstring(L" Select the best aligned pattern in set ") + set.letter;
        const DialogControl* box = nullptr;
        for (const DialogControl& c : dialog.controls)
            if (c.Kind() == ControlKind::GroupBox && c.text == boxText)
                box = &c;
        ASSERT_NE(nullptr, box) << "group box of set " << char(set.letter);
        EXPECT_GE(box->y, previousBottom) << "set " << char(set.letter) << " lies below the previous one";
        previousBottom = static_cast<short>(box->y + box->cy);

        size_t firstIndex = 0;
        while (firstIndex < dialog.controls.size() && dialog.controls[firstIndex].id != set.first)
            ++firstIndex;
        // Ensures that the eleven buttons and the control after them exist. With the first button
        // at index 10, the last is at 20 and the next control at 21, so at least 22 controls are
        // needed. If the first id was not found, firstIndex equals the size and this fails too.
        ASSERT_LT(firstIndex + 11, dialog.controls.size()) << "set " << char(set.letter);

        for (int k = 0; k < 11; ++k) {
            const DialogControl& button = dialog.controls[firstIndex + k];
            // Counts from one: k = 0 in set A gives A1, and k = 10 gives A11.
            const std::wstring label = set.letter + std::to_wstring(k + 1);
            const std::string name(label.begin(), label.end());
            ASSERT_EQ(set.first + k, button.id) << name << ": the set's buttons follow each other";
            EXPECT_STREQ(KindName(ControlKind::RadioButton), KindName(button.Kind())) << name;
            // WS_GROUP opens a group that lasts until the next control with that style. Set on a
            // button in the middle, it would split the row for the arrow keys.
            EXPECT_EQ(k == 0, (button.style & WS_GROUP) != 0) << name << ": only the first button starts a group";
            EXPECT_TRUE(button.text.empty()) << name;
            EXPECT_TRUE(Contains(Rect(*box), Rect(button))) << name << " lies in its group box";
            if (k > 0) {
                const DialogControl& left = dialog.controls[firstIndex + k - 1];
                EXPECT_EQ(left.y, button.y) << name << ": one row";
                // The same as x being at least the right edge of the button before: after one at x
                // 20 with width 10, x may be 30 but not 29. Buttons may touch but not overlap.
                EXPECT_GT(button.x, left.x + left.cx - 1) << name << ": to the right of the one before";
            }

            // Integer division rounds down: x 20 with width 9 gives centre 24.
            const int centre = button.x + button.cx / 2;
            const DialogControl* text = nullptr;
            std::vector<const DialogControl*> frames;
            for (const DialogControl& c : dialog.controls) {
                const RECT r = Rect(c);
                // Keeps what lies in this set's box and ends at or above the top of the button,
                // which drops the buttons themselves and the box.
                if (!Contains(Rect(*box), r) || r.bottom > button.y)
                    continue;
                // The column reaches 4 units to either side of the centre. For centre 24, a
                // control counts if it touches the span from 20 to 28, so a narrow line beside the
                // centre is still found.
                const bool inColumn = r.left <= centre + 4 && r.right >= centre - 4;
                if (!inColumn)
                    continue;
                if ((c.Kind() == ControlKind::CentredText || c.Kind() == ControlKind::Text) && c.text == label)
                    text = &c;
                else if (c.Kind() == ControlKind::BlackFrame)
                    frames.push_back(&c);
            }
            ASSERT_NE(nullptr, text) << "label " << name << " above its button";
            EXPECT_TRUE(text->x <= centre && text->x + text->cx >= centre)
                << name << ": the label is centred over the button";
            // Exactly two, which also shows that the tolerance has not caught a line from a
            // neighbouring column. The indexing below depends on it.
            ASSERT_EQ(2u, frames.size()) << name << ": two lines drawn above the label";
            for (const DialogControl* f : frames)
                EXPECT_LE(f->y + f->cy, text->y) << name << ": the drawing is above the label";
            const DialogControl& a = *frames[0];
            const DialogControl& b = *frames[1];
            // Set A is drawn with two lines one above the other, sets B and C with two side by
            // side. A line is a black frame whose thin side is 1 unit.
            if (set.letter == L'A') {
                EXPECT_TRUE(a.cy == 1 && b.cy == 1 && a.cx > 1 && b.cx > 1)
                    << name << ": horizontal lines, 1 unit wide";
                EXPECT_EQ(a.x, b.x) << name << ": one above the other";
                EXPECT_NE(a.y, b.y) << name << ": one above the other";
            } else {
                EXPECT_TRUE(a.cx == 1 && b.cx == 1 && a.cy > 1 && a.cy == b.cy)
                    << name << ": vertical lines, 1 unit wide";
                EXPECT_EQ(a.y, b.y) << name << ": side by side";
                EXPECT_NE(a.x, b.x) << name << ": side by side";
                // Overwritten at each button of set B, so the lines of set C are measured against
                // those of B11.
                if (set.letter == L'B')
                    setBLineHeight = a.cy;
                else
                    EXPECT_GT(a.cy, setBLineHeight) << name << ": longer lines than set B";
            }
        }
        // In range thanks to the check on firstIndex + 11 above. Without WS_GROUP here the arrow
        // keys would carry on past the last button of the set.
        const DialogControl& after = dialog.controls[firstIndex + 11];
        EXPECT_TRUE(after.style & WS_GROUP) << "the control after set " << char(set.letter) << " ends its group";
    }

    // Counts both kinds of radio button over the whole dialog. Three sets of 11 make 33, so a
    // button outside the checked rows would be noticed.
    size_t radios = 0;
    for (const DialogControl& c : dialog.controls)
        if (c.Kind() == ControlKind::RadioButton || c.Kind() == ControlKind::AutoRadioButton)
            ++radios;
    EXPECT_EQ(33u, radios);
}

// The PML printer's resource DLL shares the user interface and has the
// canned pages of a PML printer instead of the host-rendered printer's data.
class PmlDriverResources : public DriverResources {
protected:
    // Only the tests declared with this fixture use svcpmlres.dll; those of the base fixture stay
    // with svcres.dll.
    PmlDriverResources() : DriverResources(L"svcpmlres.dll") {}
};

TEST_F(PmlDriverResources, SharesEveryDialogAndString)
{
    HostResourceRecord otherHost(FileBesideProgram(L"svcres.dll"));
    CResourceModule other(*otherHost.AsResourceModule());
    // Both modules are loaded up front, because the size checks below read their handles directly.
    other.LoadModule();
    resources.LoadModule();
    ASSERT_NE(nullptr, other.module);
    ASSERT_NE(nullptr, resources.module);

    for (int id :
         {IDD_SERVICES, IDD_ALIGN_INTRO, IDD_ALIGN_SELECT, IDD_ALIGN_RESULT, IDD_CLEAN_INTRO, IDD_CLEAN_RESULT}) {
        // 5 is the number behind RT_DIALOG, which is itself declared as a pointer and does not fit
        // the WORD parameter.
        const DWORD size = ResourceSize(resources.module, 5, id);
        ASSERT_NE(0u, size) << "dialog " << id;
        EXPECT_EQ(ResourceSize(other.module, 5, id), size) << "dialog " << id;
        // Compares the raw bytes, so position, style, font and text are all covered without
        // parsing.
        EXPECT_EQ(0, memcmp(resources.LoadDialogTemplate(id), other.LoadDialogTemplate(id), size)) << "dialog " << id;
    }
    for (UINT id : {272u, 273u, 275u, 400u, 401u, 402u, 403u, 404u, 405u}) {
        wchar_t mine[256] = {}, theirs[256] = {};
        // Required in addition to the comparison: a string absent from both DLLs would leave two
        // empty buffers, which are equal.
        EXPECT_NE(0, resources.LoadResString(id, mine, 256)) << "string " << id;
        other.LoadResString(id, theirs, 256);
        EXPECT_EQ(std::wstring(theirs), mine) << "string " << id;
    }
}

TEST_F(PmlDriverResources, HoldsThePatternPagesAndNothingOfTheRenderedPrinter)
{
    for (int id : {IDR_STREAM_ALIGNMENT, IDR_STREAM_ACCURACY}) {
        DWORD size = 0;
        const auto* stream = static_cast<const unsigned char*>(resources.LoadPrinterStream(id, &size));
        ASSERT_NE(nullptr, stream) << "stream " << id;
        // Rules out a stream that is only a stub, and makes sure there is a first byte to look at.
        EXPECT_GT(size, 4u) << "stream " << id;
        EXPECT_EQ('$', stream[0]) << "stream " << id << " starts with a packet";
    }
    // Size 0 means absent. The streams and the data are asked for under different resource types,
    // hence the two loops.
    for (int id : {IDR_STREAM_CLEAN, IDR_STREAM_PRIME})
        EXPECT_EQ(0u, DataSize(RT_PRINTER_STREAM, id)) << "stream " << id;
    for (int id : {IDR_GLYPHS_DIGITS, IDR_GLYPHS_LETTERS, IDR_KIND_ALIGNMENT, IDR_KIND_ACCURACY})
        EXPECT_EQ(0u, DataSize(RT_SERVICES_DATA, id)) << "data " << id;
}

}  // namespace
