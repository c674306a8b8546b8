/*
 * Patches eight winspool.drv imports of the running program, so that each spooler call records its
 * name in the live SpoolerSpy and then goes on to the real function. The constructor publishes the
 * object in a file-wide pointer, installs the patches and keeps each original address in a table
 * indexed by Call. The hooks work through that pointer and table, since plain WINAPI functions
 * carry no object. The destructor drops the patches before it clears the pointer.
 */
#include "SpoolerSpy.h"

#include <winspool.h>

namespace {

SpoolerSpy* spy = nullptr;

const char SPOOLER[] = "winspool.drv";

// CALLS must stay last: its value, 8, is the size of originals.
enum Call { OPEN, START_DOC, START_PAGE, WRITE, END_PAGE, END_DOC, ABORT, CLOSE, CALLS };
// The spooler's own functions: the hooks cannot call them by name, since the
// names import through the very entries the spy replaced.
void* originals[CALLS];

template <class Function>
Function Real(Call call)
{
    return reinterpret_cast<Function>(originals[call]);
}

BOOL WINAPI SpyOpen(LPWSTR name, LPHANDLE handle, LPPRINTER_DEFAULTSW defaults)
{
    spy->calls.push_back("OpenPrinterW");
    spy->printer = name ? name : L"";
    return Real<decltype(&OpenPrinterW)>(OPEN)(name, handle, defaults);
}

DWORD WINAPI SpyStartDoc(HANDLE printer, DWORD level, LPBYTE info)
{
    spy->calls.push_back("StartDocPrinterW");
    // Only level 1 promises a DOC_INFO_1W; at another level the recorded document fields keep
    // their earlier values.
    if (level == 1 && info) {
        auto* document = reinterpret_cast<DOC_INFO_1W*>(info);
        spy->documentName = document->pDocName ? document->pDocName : L"";
        spy->outputFileNull = document->pOutputFile == nullptr;
        spy->outputFile = document->pOutputFile ? document->pOutputFile : L"";
        spy->dataType = document->pDatatype ? document->pDatatype : L"";
    }
    return Real<decltype(&StartDocPrinterW)>(START_DOC)(printer, level, info);
}

BOOL WINAPI SpyStartPage(HANDLE printer)
{
    spy->calls.push_back("StartPagePrinter");
    return Real<decltype(&StartPagePrinter)>(START_PAGE)(printer);
}

BOOL WINAPI SpyWrite(HANDLE printer, LPVOID bytes, DWORD count, LPDWORD written)
{
    spy->calls.push_back("WritePrinter");
    // DWORD is unsigned, so the comparison prevents a wrap: count 10 with shortBy 3 passes on 7,
    // count 2 passes on 0. A takeAtMost of 4 then cuts the 7 to 4.
    DWORD taken = count > spy->shortBy ? count - spy->shortBy : 0;
    if (spy->takeAtMost && taken > spy->takeAtMost)
        taken = spy->takeAtMost;
    const BOOL result = Real<decltype(&WritePrinter)>(WRITE)(printer, bytes, taken, written);
    // The real write has already run, so a forced failure still leaves its bytes with the spooler
    // and its count in written.
    return spy->failWrite ? FALSE : result;
}

BOOL WINAPI SpyEndPage(HANDLE printer)
{
    spy->calls.push_back("EndPagePrinter");
    return Real<decltype(&EndPagePrinter)>(END_PAGE)(printer);
}

BOOL WINAPI SpyEndDoc(HANDLE printer)
{
    spy->calls.push_back("EndDocPrinter");
    const BOOL result = Real<decltype(&EndDocPrinter)>(END_DOC)(printer);
    return spy->failEndDoc ? FALSE : result;
}

BOOL WINAPI SpyAbort(HANDLE printer)
{
    spy->calls.push_back("AbortPrinter");
    return Real<decltype(&AbortPrinter)>(ABORT)(printer);
}

BOOL WINAPI SpyClose(HANDLE printer)
{
    spy->calls.push_back("ClosePrinter");
    return Real<decltype(&ClosePrinter)>(CLOSE)(printer);
}

template <class Function>
void* Address(Function function)
{
    return reinterpret_cast<void*>(function);
}

}  // namespace

SpoolerSpy::SpoolerSpy()
{
    // Set before the first patch goes in, because a hook dereferences it at once.
    spy = this;
    const HMODULE program = GetModuleHandleW(nullptr);
    const struct {
        Call call;
        const char* name;
        void* hook;
    } hooks[] = {
        {OPEN, "OpenPrinterW", Address(&SpyOpen)},
        {START_DOC, "StartDocPrinterW", Address(&SpyStartDoc)},
        {START_PAGE, "StartPagePrinter", Address(&SpyStartPage)},
        {WRITE, "WritePrinter", Address(&SpyWrite)},
        {END_PAGE, "EndPagePrinter", Address(&SpyEndPage)},
        {END_DOC, "EndDocPrinter", Address(&SpyEndDoc)},
        {ABORT, "AbortPrinter", Address(&SpyAbort)},
        {CLOSE, "ClosePrinter", Address(&SpyClose)},
    };
    for (const auto& hook : hooks) {
        patches_.push_back(std::make_unique<ImportPatch>(program, SPOOLER, hook.name, hook.hook));
        originals[hook.call] = patches_.back()->Original<void*>();
    }
}

SpoolerSpy::~SpoolerSpy()
{
    // The hooks must be out of use before spy becomes null.
    patches_.clear();
    spy = nullptr;
}

bool SpoolerSpy::Applied() const
{
    for (const auto& patch : patches_)
        if (!patch->Applied())
            return false;
    return true;
}
