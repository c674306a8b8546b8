#include "DemoScript.h"

#include "resources/ResourceIds.h"

namespace {

// A fresh Wine prefix takes a while to show its first window. The pattern
// page and the check page are drawn line by line before the next dialog
// opens; the clean and prime jobs are copied streams.
constexpr DWORD FIRST_WINDOW_MS = 30000;
constexpr DWORD RENDERED_PAGE_MS = 60000;
constexpr DWORD STREAM_JOB_MS = 30000;

const wchar_t ALIGN_INTRO[] = L"Align  Print Cartridges";  // dialogs 264 and 266: two blanks
const wchar_t ALIGN_SELECT[] = L"Align Print Cartridges";  // dialog 265: one blank
const wchar_t CLEAN[] = L"Clean Print Cartridges";         // dialogs 267 and 288

}  // namespace

const wchar_t* const DEMO_JOBS[] = {L"the pattern page",  L"the chosen values", L"the check page",
                                    L"the cleaning page", L"the prime page",    nullptr};

void WriteDemoScript(ScriptedUser& user, const std::wstring& sheet, const DemoOptions& options)
{
    user.Expect(sheet, FIRST_WINDOW_MS).PressOnPage(IDC_ALIGN_BUTTON);
    user.Expect(ALIGN_INTRO).Press(IDC_ALIGN);
    ScriptedUser::Step& select = user.Expect(ALIGN_SELECT, RENDERED_PAGE_MS);
    for (const PatternChoice& choice : options.choices)
        select.Press(choice.ButtonId());
    select.Press(IDC_CONTINUE);
    user.Expect(ALIGN_INTRO, RENDERED_PAGE_MS).Press(IDC_DONE);

    user.BackTo(sheet).PressOnPage(IDC_CLEAN_BUTTON);
    user.Expect(CLEAN).Press(IDC_CLEAN);
    user.Expect(CLEAN, STREAM_JOB_MS).Press(IDC_PRIME);
    user.BackTo(sheet, STREAM_JOB_MS).CloseSheet();
}
