#pragma once

// What a rendered job carries. The host page reads the kinds of its pattern
// and check jobs as one byte from the resource DLL, so a job can be asked for
// with any number; one outside these draws nothing, and a job with nothing in
// it is aborted, never printed.
enum class PageKind : unsigned {
    ThreeSetPage = 1,  // sets A, B and C, labelled A1 to C11
    TwoSetPage = 2,    // two sets labelled 1 to 11 and A to K
    AccuracyPage = 3,  // the square and the cross, then the chosen values
    ValuesOnly = 4,    // no page drawn: "Y Alignment" stored and the chosen values handed over
};
