#pragma once

// Where a test bends to something Wine does and Windows does not, it says so
// through WineQuirk, with where and on which Wine version the behaviour was
// seen. Searching for the name finds every such place, to be checked again
// when the tests run on Windows. Answers whether the test runs under Wine;
// there the note goes into the test's result as the property "wine_quirk"
// (with the running version), so a report shows what was bent.
bool WineQuirk(const char* seen);

// The running Wine's version ("8.0"), or "" on Windows.
const char* WineVersion();
