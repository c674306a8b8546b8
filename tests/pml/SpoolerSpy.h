#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ImportPatch.h"

// Watches the spooler calls the module makes from this test program: their
// order, the printer opened and the document started; on request it makes a
// write take fewer bytes, fail, or the end of the document fail. The calls
// still reach Wine's spooler. One spy at a time.
class SpoolerSpy {
public:
    SpoolerSpy();
    ~SpoolerSpy();
    bool Applied() const;

    // Names of the calls made, in order ("OpenPrinterW", "WritePrinter", ...).
    std::vector<std::string> calls;
    std::wstring printer;
    std::wstring documentName, outputFile, dataType;
    bool outputFileNull = false;

    // Behaviour: the write reports this many bytes fewer than asked (0: all)
    // and takes at most takeAtMost bytes (0: no limit), the write returns
    // FALSE, EndDocPrinter returns FALSE.
    DWORD shortBy = 0;
    DWORD takeAtMost = 0;
    bool failWrite = false;
    bool failEndDoc = false;

private:
    std::vector<std::unique_ptr<ImportPatch>> patches_;
};
