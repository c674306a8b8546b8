/*
 * Turns the command line into a DemoOptions, and a chosen pattern into its button id, its value
 * and its label. ParseDemoOptions walks pairs of option and value and hands the --choose list to
 * ReadChoices, which has ReadChoice check each item. Problems travel as text: an empty string
 * means success, and the first other one ends the parsing.
 */
#include "DemoOptions.h"

#include <cwctype>

#include "resources/ResourceIds.h"

extern const wchar_t DEMO_USAGE[] = L"Usage: servicesdemo --out FOLDER [--choose A6,B6,C6]\n"
                                    L"Opens the Services page of the virtual printer through the host stand-in and\n"
                                    L"lets a scripted user align the print cartridges, choosing the given patterns,\n"
                                    L"then clean and prime them. Photographs every dialog into FOLDER\\dialogs and\n"
                                    L"writes what happened to FOLDER\\run.txt. Exit status 0 when the script ran.\n";

int PatternChoice::ButtonId() const
{
    // Relies on the ids of a set being consecutive: B6 is IDC_SET_B_FIRST + 5.
    const int first = set == L'A' ? IDC_SET_A_FIRST : set == L'B' ? IDC_SET_B_FIRST : IDC_SET_C_FIRST;
    return first + pattern - 1;
}

int PatternChoice::Value() const
{
    // Pattern 1 gives -60, pattern 6 gives 0 and pattern 11 gives 60.
    return (pattern - 6) * 12;
}

std::wstring PatternChoice::Label() const
{
    return std::wstring(1, set) + std::to_wstring(pattern);
}

namespace {

// "B6" into the choice of set B; false for anything but a set letter and 1..11.
bool ReadChoice(const std::wstring& text, PatternChoice* choice)
{
    // A letter and one or two digits. The limit also keeps the number below from overflowing.
    if (text.size() < 2 || text.size() > 3)
        return false;
    const wchar_t set = static_cast<wchar_t>(std::towupper(text[0]));
    if (set != L'A' && set != L'B' && set != L'C')
        return false;
    int pattern = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        if (!std::iswdigit(text[i]))
            return false;
        pattern = pattern * 10 + (text[i] - L'0');
    }
    // Catches what the length check lets through, such as "A0" and "A12"; "A06" counts as 6.
    if (pattern < 1 || pattern > 11)
        return false;
    *choice = {set, pattern};
    return true;
}

// "A6,B6,C6": one pattern of each set, in any order.
std::wstring ReadChoices(const std::wstring& list, PatternChoice (&choices)[3])
{
    bool given[3] = {};
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(L',', start);
        // A comma at the end leaves an empty item, which ReadChoice refuses.
        const std::wstring item = list.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
        PatternChoice choice{};
        if (!ReadChoice(item, &choice))
            return L"--choose: \"" + item + L"\" is not a pattern (A1..A11, B1..B11 or C1..C11)";
        // The letter picks the slot, so "C6,A5,B7" fills slots 2, 0 and 1. An error found later
        // leaves the slots already filled, so the caller must look at the error first.
        const int index = choice.set - L'A';
        if (given[index])
            return L"--choose: set " + std::wstring(1, choice.set) + L" is chosen twice";
        given[index] = true;
        choices[index] = choice;
        if (comma == std::wstring::npos)
            break;
        start = comma + 1;
    }
    for (int index = 0; index < 3; ++index) {
        if (!given[index])
            return L"--choose: no pattern of set " + std::wstring(1, static_cast<wchar_t>(L'A' + index));
    }
    return std::wstring();
}

}  // namespace

DemoOptions ParseDemoOptions(int argc, wchar_t** argv)
{
    DemoOptions options;
    for (int i = 1; i < argc && options.error.empty(); ++i) {
        const std::wstring name = argv[i];
        if (name == L"--help" || name == L"-h") {
            options.showUsage = true;
            return options;
        }
        if (i + 1 >= argc) {
            options.error = name + L" needs a value";
            break;
        }
        const std::wstring value = argv[++i];
        if (name == L"--choose")
            options.error = ReadChoices(value, options.choices);
        else if (name == L"--out")
            options.folder = value;
        else
            options.error = L"unknown option " + name;
    }
    // Checked only when nothing failed before, so that the first problem is the one reported.
    if (options.error.empty() && options.folder.empty())
        options.error = L"--out is missing";
    return options;
}
