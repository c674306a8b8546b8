#pragma once
#include <string>

// One chosen pattern of dialog 265: set 'A', 'B' or 'C', pattern 1..11.
struct PatternChoice {
    wchar_t set;
    int pattern;

    int ButtonId() const;        // 301.., 312.., 323..
    int Value() const;           // (pattern - 6) * 12
    std::wstring Label() const;  // "A6"
};

// servicesdemo's command line: --choose A6,B6,C6 --out FOLDER, or --help.
// Pattern 6 of each set is the straight one on the pattern page of a printer
// that needs no correction (see scripts/demo).
struct DemoOptions {
    PatternChoice choices[3] = {{L'A', 6}, {L'B', 6}, {L'C', 6}};  // in the order A, B, C
    std::wstring folder;                                           // where photos and the run record go (Windows path)
    std::wstring error;                                            // empty when the command line was understood
    bool showUsage = false;                                        // --help or -h: the usage, nothing run
};

DemoOptions ParseDemoOptions(int argc, wchar_t** argv);

extern const wchar_t DEMO_USAGE[];
