// The module's own texts come from the driver's resource DLL when it
// translates them, in the user's language, and from the module's English when
// it does not or when a translation's inserts are not the module's.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <string>

#include "AlignFlowSupport.h"
#include "ScriptedUser.h"
#include "SpoolerFaults.h"
#include "TraceCapture.h"
#include "page/HostServicesPage.h"
#include "resources/ResourceIds.h"

namespace {

// The thread's locale and user-interface language, which choose among the
// languages of a resource DLL, for the life of the object.
class ThreadLanguage {
public:
    explicit ThreadLanguage(LANGID language) : locale(GetThreadLocale())
    {
        SetThreadLocale(MAKELCID(language, SORT_DEFAULT));
        SetThreadUILanguage(language);
    }
    ~ThreadLanguage()
    {
        SetThreadLocale(locale);
        SetThreadUILanguage(LANGIDFROMLCID(locale));
    }
    ThreadLanguage(const ThreadLanguage&) = delete;
    ThreadLanguage& operator=(const ThreadLanguage&) = delete;

private:
    LCID locale;
};

const LANGID GERMAN = MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN);

const wchar_t ENGLISH_PAUSED[] =
    L"The printer \"%1\" is paused. The maintenance job would wait in the queue until printing is resumed.";
const wchar_t ENGLISH_ASK[] = L"Send the maintenance job anyway?";

struct TextCase {
    const char* name;
    const wchar_t* dll;
    const wchar_t* caption;
    const wchar_t* paused;  // %1 stands for the printer's name
    const wchar_t* ask;
    const wchar_t* button;
    size_t untranslatedLines;  // trace lines saying the DLL has none of the texts
};

void PrintTo(const TextCase& c, std::ostream* out)
{
    *out << c.name;
}

// Whether the message box's OK button is wide enough for its text, with the
// margin the dialog manager draws inside a push button.
void CheckOkButtonFits(const wchar_t* caption, bool* fits)
{
    HWND box = FindWindowW(L"#32770", caption);
    HWND ok = box ? GetDlgItem(box, IDOK) : nullptr;
    if (!ok)
        return;
    wchar_t text[64] = {};
    GetWindowTextW(ok, text, 64);
    HDC dc = GetDC(ok);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(ok, WM_GETFONT, 0, 0)));
    RECT needed = {};
    DrawTextW(dc, text, -1, &needed, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(ok, dc);
    RECT area = {};
    GetClientRect(ok, &area);
    *fits = needed.right + 4 * GetSystemMetrics(SM_CXEDGE) <= area.right;
}

class OwnTexts : public testing::TestWithParam<TextCase> {};

// The printer is paused, so the page asks, in the user's language as far as
// the driver translates it.
TEST_P(OwnTexts, AreTakenFromTheDriverWhenSound)
{
    const TextCase& c = GetParam();
    PrinterPage<CHostServicesPage> page(c.dll);
    ASSERT_TRUE(page.Ready());
    SpoolerFaults faults;
    ASSERT_TRUE(faults.StateApplied());
    faults.AnswerPrinterState(PRINTER_STATUS_PAUSED, 0, 0);
    TraceCapture trace(GetModuleHandleW(nullptr));
    ASSERT_TRUE(trace.Applied());
    HWND owner = CreateOwnerWindow();
    ASSERT_NE(nullptr, owner);
    std::wstring paused = c.paused;
    paused.replace(paused.find(L"%1"), 2, page.PrinterName());
    {
        ThreadLanguage german(GERMAN);
        ScriptedUser user;
        bool fits = false;
        user.ExpectMessageBox(c.caption, paused + L"\n\n" + c.ask, MB_OKCANCEL | MB_ICONEXCLAMATION)
            .CheckText(IDOK, c.button)
            .Call("measure the OK button", [&] { CheckOkButtonFits(c.caption, &fits); })
            .Press(IDCANCEL);
        EXPECT_EQ(FALSE, page->PageDialogProc(owner, WM_COMMAND, MAKEWPARAM(IDC_CLEAN_BUTTON, BN_CLICKED), 0));
        EXPECT_TRUE(user.Finish()) << user.Log();
        EXPECT_TRUE(fits) << "the button is made wide enough for its text";
    }
    DestroyWindow(owner);
    EXPECT_TRUE(faults.Jobs().empty());
    EXPECT_TRUE(trace.Containing(L"of the resource DLL is not used").empty()) << trace.Listing();
    // A DLL without translations is said once, not for every text the message takes.
    EXPECT_EQ(c.untranslatedLines, trace.Containing(L"the resource DLL has none of the module's own texts").size())
        << trace.Listing();
    EXPECT_TRUE(trace.Containing(L"the resource DLL has no string 10").empty()) << trace.Listing();
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, OwnTexts,
    testing::Values(
        // svcres.dll translates every text into German.
        TextCase{"Translated", L"svcres.dll", L"Orvel 310C Series Inkline Services",
                 L"Der Drucker \"%1\" ist angehalten. Der Wartungsauftrag würde in der Warteschlange warten, bis der "
                 L"Druck fortgesetzt wird.",
                 L"Den Wartungsauftrag trotzdem senden?", L"&Trotzdem senden", 0},
        // partsres.dll translates none, and has no caption of its own.
        TextCase{"NotTranslated", L"partsres.dll", L"Printer Services", ENGLISH_PAUSED, ENGLISH_ASK, L"&Send anyway",
                 1}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// badres.dll translates two texts of failure messages with inserts that are
// not the module's: the texts stay English, and the trace says why.
TEST(OwnTextsBadlyTranslated, AreTheModulesEnglish)
{
    PrinterPage<CHostServicesPage> page(L"badres.dll");
    ASSERT_TRUE(page.Ready());
    TraceCapture trace(GetModuleHandleW(nullptr));
    ASSERT_TRUE(trace.Applied());
    HWND owner = CreateOwnerWindow();
    ASSERT_NE(nullptr, owner);
    {
        ThreadLanguage german(GERMAN);
        ScriptedUser user;
        user.ExpectMessageBox(L"Printer Services",
                              L"The print cartridges could not be cleaned.\n\nThe printer driver's resources are "
                              L"incomplete: resource 277 is missing or damaged. Reinstall the printer driver.",
                              MB_OK | MB_ICONERROR)
            .Press(IDOK);
        SetLastError(0xDEADBEEF);
        EXPECT_EQ(FALSE, page->PageDialogProc(owner, WM_COMMAND, MAKEWPARAM(IDC_CLEAN_BUTTON, BN_CLICKED), 0));
        EXPECT_EQ(87u, GetLastError()) << "a failed task leaves ERROR_INVALID_PARAMETER";
        EXPECT_TRUE(user.Finish()) << user.Log();
        // The line that quotes the system, which a damaged resource does not take.
        EXPECT_EQ(L"Windows reports: %1", page->OwnText(IDS_SYSTEM_SAYS));
    }
    DestroyWindow(owner);
    EXPECT_EQ(1u, trace.Containing(L"string 1013 of the resource DLL is not used").size()) << trace.Listing();
    EXPECT_EQ(1u, trace.Containing(L"string 1020 of the resource DLL is not used").size()) << trace.Listing();
}

// Without the user's language among the DLL's, its English is used.
TEST(OwnTextsInEnglish, AreTheDriversEnglishForAnEnglishUser)
{
    PrinterPage<CHostServicesPage> page(L"svcres.dll");
    ASSERT_TRUE(page.Ready());
    ThreadLanguage english(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    EXPECT_EQ(L"Send the maintenance job anyway?", page->OwnText(IDS_STATE_ASK));
    EXPECT_EQ(L"Printer Services", page->OwnText(IDS_OWN_CAPTION));
}

}  // namespace
