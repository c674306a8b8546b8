#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ImportPatch.h"
#include "PrintedJobs.h"
#include "ProgramFolder.h"
#include "TestHost.h"
#include "chain/SrvChain.h"
#include "resources/ResourceModule.h"

// What the flow tests share: a real page on the virtual printer, a window to
// own its dialogs, the names the jobs were given, the printer data the flow
// writes, and the commands of a job in the printer's language.

// A page of class Page for the virtual printer, built from the host's records
// as ServicesInit builds it (the resource DLL beside the test, the module's
// instance for the dialogs' pictures, the stand-in renderer's settings) and
// registered in the page chain, so that its task dialogs find it. The task
// options are ServicesInit's unless given.
template <class Page>
class PrinterPage {
public:
    explicit PrinterPage(const wchar_t* resourceDll, DWORD noticeEnabled = 0, DWORD primeEnabled = 1)
        : records(resourceDll)
    {
        module = LoadLibraryW(FileBesideProgram(L"services.dll").c_str());
        page = new Page(records.Resources(), records.Params(), records.Settings(), module, primeEnabled, noticeEnabled);
        registered = SrvChainAdd(page) > 0;
    }
    ~PrinterPage()
    {
        if (registered)
            SrvChainRemove(page);
        page->DeletingDestructor(1);
        if (module)
            FreeLibrary(module);
    }
    PrinterPage(const PrinterPage&) = delete;
    PrinterPage& operator=(const PrinterPage&) = delete;

    // Usable: valid, registered, and the module's pictures at hand.
    bool Ready() const { return page->IsPageValid() == 1 && registered && module; }
    Page* operator->() const { return page; }
    Page* Get() const { return page; }
    const std::wstring& PrinterName() const { return records.params.PrinterName(); }
    HostSettings& Settings() { return records.settings; }

private:
    TestHostRecords records;
    HMODULE module = nullptr;
    Page* page = nullptr;
    bool registered = false;
};

// The document names of the jobs started while the object lives, taken from
// this program's import of StartDocPrinterW (the module's code is linked in).
class DocumentNames {
public:
    DocumentNames();
    ~DocumentNames();
    DocumentNames(const DocumentNames&) = delete;
    DocumentNames& operator=(const DocumentNames&) = delete;

    bool Applied() const { return patch.Applied(); }
    std::vector<std::wstring> Names() const { return names; }

private:
    static DWORD WINAPI Record(HANDLE printer, DWORD level, LPBYTE info);

    ImportPatch patch;
    std::vector<std::wstring> names;
};

// While it lives, the n-th modal step this program opens (task dialogs and
// message boxes counted together, from 1) is not shown: the call ends at once
// with `result`, as a modal loop that met a WM_QUIT or lost its owner, or a
// dialog procedure ending with an id of its own, would end it. The other
// steps are shown.
class ForcedStepResult {
public:
    ForcedStepResult(int step, int result);
    ~ForcedStepResult();
    ForcedStepResult(const ForcedStepResult&) = delete;
    ForcedStepResult& operator=(const ForcedStepResult&) = delete;

    bool Applied() const { return dialogPatch.Applied() && boxPatch.Applied(); }
    // The modal steps opened so far, the forced one included.
    int Steps() const { return steps; }

private:
    static INT_PTR WINAPI Dialog(HINSTANCE instance, LPCDLGTEMPLATEW dialog, HWND owner, DLGPROC procedure,
                                 LPARAM parameter);
    static int WINAPI Box(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style);
    bool Forced() { return ++steps == step; }

    const int step;
    const int result;
    int steps = 0;
    ImportPatch dialogPatch;
    ImportPatch boxPatch;
};

// Takes the WM_QUIT that waits for this thread, if any, so that it ends
// nothing after the test; true when one was waiting.
bool TakeQuit();

// A top-level window in place of the property sheet, to own the task dialogs
// a test opens; its caller destroys it.
HWND CreateOwnerWindow();

// Printer data values of the virtual printer.
constexpr DWORD Y_ALIGNMENT_UNTOUCHED = 0x5A5A5A5A;
// Sets "Y Alignment" to Y_ALIGNMENT_UNTOUCHED and removes what the stand-in
// renderer keeps of earlier alignments, so that it starts from no correction.
// False when either value could not be stored.
bool ResetAlignmentData(const std::wstring& printer);
// The bytes and type of a value, or no bytes when it cannot be read.
std::vector<uint8_t> PrinterDataBytes(const std::wstring& printer, const wchar_t* value, DWORD* type);

// The commands of a job in the printer's language, one text each:
// "ALIGNMENT 36 -24 0" (set B, set A, set C as signed bytes), "PAGE_SETUP",
// "END_PAGE", ... Data packets are left out; a byte where no packet can start
// ends the list with "BAD <offset>".
std::vector<std::string> JobCommands(const std::vector<uint8_t>& job);
// The ALIGNMENT commands of a job, in order.
std::vector<std::string> AlignmentCommands(const std::vector<uint8_t>& job);
// Whether the job carries a page (PAGE_SETUP ... END_PAGE).
bool HasPage(const std::vector<uint8_t>& job);
// The commands other than the drawing ones, joined by "; ", for failure messages.
std::string CommandText(const std::vector<uint8_t>& job);
