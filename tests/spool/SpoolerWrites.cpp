/*
 * Replaces the program's import of WritePrinter, and on request that of GetProcAddress, with
 * static functions that reach the current object through a file-wide pointer. Record then keeps
 * the offered bytes and answers as the test has set. As there is one such pointer, two of these
 * objects must not be alive together.
 */
#include "SpoolerWrites.h"

#include <cstring>

namespace {

SpoolerWrites* active = nullptr;
FARPROC(WINAPI* realGetProcAddress)(HMODULE, const char*) = nullptr;

}  // namespace

SpoolerWrites::SpoolerWrites(bool offerFlushPrinter)
{
    active = this;
    HMODULE program = GetModuleHandleW(nullptr);
    writePatch.reset(new ImportPatch(program, "winspool.drv", "WritePrinter", reinterpret_cast<void*>(&Write)));
    if (offerFlushPrinter) {
        procPatch.reset(new ImportPatch(program, "kernel32.dll", "GetProcAddress", reinterpret_cast<void*>(&FindProc)));
        realGetProcAddress = procPatch->Original<FARPROC(WINAPI*)(HMODULE, const char*)>();
    }
}

SpoolerWrites::~SpoolerWrites()
{
    // The patches go before active is cleared, because the replaced functions use it without a
    // check.
    procPatch.reset();
    writePatch.reset();
    active = nullptr;
}

bool SpoolerWrites::Applied() const
{
    return writePatch->Applied() && (!procPatch || procPatch->Applied());
}

BOOL SpoolerWrites::Record(bool flush, HANDLE printer, void* bytes, DWORD length, DWORD* taken)
{
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    // Recorded before the answer is chosen, so failing calls count too.
    calls.push_back({flush, printer, std::vector<uint8_t>(data, data + length)});
    *taken = 0;
    if (answer == Answer::Fail)
        return FALSE;
    if (answer == Answer::Take)
        *taken = length < take ? length : take;
    return TRUE;
}

BOOL WINAPI SpoolerWrites::Write(HANDLE printer, void* bytes, DWORD length, DWORD* written)
{
    return active->Record(false, printer, bytes, length, written);
}

BOOL WINAPI SpoolerWrites::Flush(HANDLE printer, void* bytes, DWORD length, DWORD* flushed, DWORD)
{
    return active->Record(true, printer, bytes, length, flushed);
}

FARPROC WINAPI SpoolerWrites::FindProc(HMODULE module, const char* name)
{
    // A name whose high word is zero is an ordinal, not a string, and must not reach strcmp.
    if (HIWORD(reinterpret_cast<ULONG_PTR>(name)) && std::strcmp(name, "FlushPrinter") == 0)
        return reinterpret_cast<FARPROC>(&Flush);
    return realGetProcAddress(module, name);
}
