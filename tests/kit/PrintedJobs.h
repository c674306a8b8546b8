#pragma once
#include <windows.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The jobs the virtual printer received. Each RAW job lands byte for byte as a
// file job-<nanoseconds>.prn in the directory $VPRINTER_DIR (a Unix path, read
// here through drive Z:).
//
//     PrintedJobs jobs;                 // remembers the jobs already there
//     ... print ...
//     auto printed = jobs.Since();      // bytes of each new job, oldest first
class PrintedJobs {
public:
    PrintedJobs();

    // Bytes of every job that arrived since construction, in arrival order.
    std::vector<std::vector<uint8_t>> Since() const;

    // The Windows path of the jobs directory (Z:\...), empty when unset.
    static std::wstring Directory();

private:
    std::vector<std::wstring> JobNames() const;

    std::set<std::wstring> before_;
};

// The default printer of the test prefix ("Virtual Inkjet").
std::wstring VirtualPrinterName();
