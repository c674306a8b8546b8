#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ImportPatch.h"

// Stands in for the spooler's WritePrinter (and, when asked, for a FlushPrinter
// the spooler would offer) by patching the test program's imports: every call
// is recorded with its bytes, and each call takes at most `take` bytes, or
// fails, or reports success without taking anything.
class SpoolerWrites {
public:
    enum class Answer { Take, Fail, TakeNothing };
    struct Call {
        bool flush;
        HANDLE printer;
        std::vector<uint8_t> bytes;  // what the call was offered
    };

    explicit SpoolerWrites(bool offerFlushPrinter = false);
    ~SpoolerWrites();
    SpoolerWrites(const SpoolerWrites&) = delete;
    SpoolerWrites& operator=(const SpoolerWrites&) = delete;

    bool Applied() const;

    Answer answer = Answer::Take;
    DWORD take = 0xFFFFFFFF;
    std::vector<Call> calls;

private:
    static BOOL WINAPI Write(HANDLE printer, void* bytes, DWORD length, DWORD* written);
    static BOOL WINAPI Flush(HANDLE printer, void* bytes, DWORD length, DWORD* flushed, DWORD sleepMs);
    static FARPROC WINAPI FindProc(HMODULE module, const char* name);
    BOOL Record(bool flush, HANDLE printer, void* bytes, DWORD length, DWORD* taken);

    std::unique_ptr<ImportPatch> writePatch;
    std::unique_ptr<ImportPatch> procPatch;
};
