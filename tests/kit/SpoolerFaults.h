#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ImportPatch.h"

// Puts faults into the spooler calls of a module (by default the test
// program, into which the module's code is linked) and watches every job:
// what each write took, whether the job was ended or aborted, and which
// printer handles are still open. The calls go on to Wine's spooler unless
// the fault answers them. One at a time.
//
//     SpoolerFaults faults;
//     faults.Inject(SpoolerFaults::Fault::WriteNothing);
//     ... run the task ...
//     EXPECT_TRUE(faults.OpenHandles().empty());
class SpoolerFaults {
public:
    enum class Fault {
        None,
        OpenFails,      // OpenPrinterW fails with ERROR_INVALID_PRINTER_NAME
        StartDocFails,  // StartDocPrinterW fails with ERROR_ACCESS_DENIED
        WriteFails,     // WritePrinter fails with ERROR_NOT_READY, taking nothing
        WriteOneByte,   // WritePrinter takes one byte a call
        WriteNothing,   // WritePrinter answers TRUE having taken nothing
        EndDocFails,    // EndDocPrinter fails with ERROR_NOT_READY (the job is left to the close)
        StoreFails,     // SetPrinterDataW answers ERROR_ACCESS_DENIED
    };

    struct Job {
        std::wstring name;
        HANDLE printer = nullptr;
        bool started = false;        // StartDocPrinterW succeeded
        std::vector<uint8_t> taken;  // the bytes the writes took, in order
        size_t writes = 0;           // WritePrinter calls
        bool endCalled = false, ended = false, aborted = false;
    };

    explicit SpoolerFaults(HMODULE module = GetModuleHandleW(nullptr));
    ~SpoolerFaults();
    SpoolerFaults(const SpoolerFaults&) = delete;
    SpoolerFaults& operator=(const SpoolerFaults&) = delete;

    bool Applied() const;
    // Whether GetPrinterW is watched too (the module imports it).
    bool StateApplied() const { return statePatch && statePatch->Applied(); }

    // From now on: the fault, for the jobs from the fromJob-th started on
    // (counting the StartDocPrinterW calls from now) or, for
    // OpenFails, the calls from the fromOpen-th on. None stops faulting.
    void Inject(Fault fault, int fromJob = 1, int fromOpen = 1);

    // From now on GetPrinterW level 2 answers with this Status, Attributes
    // and cJobs (the other fields as the spooler gives them).
    void AnswerPrinterState(DWORD status, DWORD attributes, DWORD jobCount);
    // From now on GetPrinterW fails with `error`.
    void FailPrinterState(DWORD error);
    int GetPrinterCalls() const { return getPrinterCalls; }

    const std::vector<Job>& Jobs() const { return jobs; }
    // Printer handles opened and not yet closed.
    const std::set<HANDLE>& OpenHandles() const { return open; }
    int OpenCalls() const { return openCalls; }
    int SetPrinterDataCalls() const { return setDataCalls; }
    // Every call, one line each, for failure messages.
    std::string Log() const;

private:
    struct Hooks;
    friend struct Hooks;
    Job* JobOn(HANDLE printer);
    bool Faulting(Fault which, const Job* job) const;

    std::vector<std::unique_ptr<ImportPatch>> patches;
    std::unique_ptr<ImportPatch> statePatch;
    Fault fault = Fault::None;
    int fromJob = 1, fromOpen = 1;
    int openCalls = 0, setDataCalls = 0, getPrinterCalls = 0;
    enum class StateAnswer { Spooler, Given, Fails } stateAnswer = StateAnswer::Spooler;
    DWORD stateStatus = 0, stateAttributes = 0, stateJobs = 0, stateError = 0;
    std::vector<Job> jobs;
    std::set<HANDLE> open;
    std::vector<std::string> log;
};
