// The inserts of the module's own texts: filled without reading past what is
// given, and a translation taken only with the inserts of the English.
#include <gtest/gtest.h>

#include <string>

#include "tasks/ModuleText.h"

namespace {

TEST(ModuleTextInserts, AreFilledOrRemovedNeverLeftRaw)
{
    const wchar_t* two[] = {L"Office Inkjet", L"3"};
    const wchar_t* none[] = {nullptr};
    const struct {
        const wchar_t* text;
        const wchar_t* const* inserts;
        int count;
        const wchar_t* filled;
    } cases[] = {
        {L"The printer \"%1\": %2.", two, 2, L"The printer \"Office Inkjet\": 3."},
        {L"%2 before %1", two, 2, L"3 before Office Inkjet"},
        // An insert past those given, or given as null, is removed.
        {L"Bad EXE format for %1.", two, 0, L"Bad EXE format for ."},
        {L"Bad EXE format for %1.", none, 1, L"Bad EXE format for ."},
        {L"%9 and %3", two, 2, L" and "},
        {L"100%% done", two, 2, L"100% done"},
        // Anything else after a % stays as it is.
        {L"50% off, %x and a last %", two, 2, L"50% off, %x and a last %"},
        {L"", two, 2, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(c.filled), FillInserts(c.text, c.inserts, c.count)) << c.text;
}

TEST(ModuleTextInserts, ATranslationMustUseTheInsertsOfTheEnglish)
{
    const struct {
        const wchar_t* translation;
        const wchar_t* english;
        bool used;
    } cases[] = {
        {L"Der Drucker \"%1\": %2.", L"Documents for \"%1\": %2.", true},
        {L"%2 vor %1", L"%1 and %2", true},
        {L"Keine Einfügung", L"No insert", true},
        {L"Zu 100%% sicher", L"Sure", true},
        {L"%1 und noch einmal %1", L"%1", true},
        {L"Der Drucker \"%2\"", L"The printer \"%1\"", false},
        {L"Ohne Namen", L"The printer \"%1\"", false},
        {L"Mit %1", L"Without", false},
        {L"Zu 100% sicher", L"Sure", false},
        {L"Format %1!s!", L"Format %1", false},
        {L"Ende %", L"End", false},
        {L"%0 bricht ab", L"Stops", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.used, SameInserts(c.translation, c.english)) << c.translation << " for " << c.english;
}

}  // namespace
