#pragma once
#include <windows.h>

#include <string>

#include "interface/HostRecords.h"
#include "support/AlignmentValues.h"
#include "support/JobFailure.h"
#include "support/MemBlock.h"

class CResourceModule;
struct PrinterState;
struct TaskParts;

// Whether the resource DLL translates any of the module's own texts.
enum class DriverTexts : int {
    NotLookedAt,  // until the first own text is needed
    Some,         // it has a string of its own among ids 1000 to 1099
    None,         // it has none: every own text is the module's English
};

// What a task dialog's template is like in the resource DLL.
enum class TemplateCheck : int {
    Whole,    // there, and readable whole within its resource
    Missing,  // not there
    Damaged,  // there, but the dialog manager would read past its resource
};

// The object behind the "Services" property page. The base holds the common
// state, the page's dialog procedure and the default task steps; the derived
// classes carry out the steps their own way through the 19 virtual operations
// below, in this order. Slot 0 is a deleting destructor taking a flag (bit 0:
// free the memory), as Microsoft's compiler lays it out; the C++ destructors
// are not virtual.
class CServicesPage {
public:
    virtual void* DeletingDestructor(unsigned flags) = 0;                                       // 0
    virtual int IsPageValid();                                                                  // 1
    virtual BOOL PageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);       // 2
    virtual int RunAlignTask(HWND owner);                                                       // 3
    virtual int RunCleanTask(HWND owner);                                                       // 4
    virtual BOOL OnOtherCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam);       // 5
    virtual BOOL AlignIntroProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);       // 6
    virtual BOOL AlignSelectProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) = 0;  // 7
    virtual BOOL AlignResultProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);      // 8
    virtual BOOL CleanIntroProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);       // 9
    virtual BOOL CleanResultProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);      // 10
    virtual BOOL TaskDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);       // 11
    virtual int AlignmentJob();                                                                 // 12
    virtual int SelectionsJob() = 0;                                                            // 13
    virtual int AccuracyJob();                                                                  // 14
    virtual int CleanJob();                                                                     // 15
    virtual int PrimeJob();                                                                     // 16
    virtual BOOL OnContextHelp(HWND window, UINT message, WPARAM wParam, LPARAM lParam);        // 17
    virtual BOOL ShowHelp(UINT command, ULONG_PTR data, HWND window);                           // 18

    int ReadDriverSetting(const char* name, char* buffer, DWORD size);
    int RunTaskDialog(HWND owner, int templateId, DLGPROC procedure);
    // Looks at a task dialog's template before it is shown; a damaged one is
    // noted as the task's failure ("resources incomplete", the dialog's id,
    // ERROR_INVALID_DATA). When whole, the template and the size of its
    // resource are handed out through the optional pointers.
    TemplateCheck CheckTaskTemplate(int templateId, const DLGTEMPLATE** found = nullptr, DWORD* size = nullptr);
    int ShowTaskMessage(UINT captionId, UINT textId, UINT style, HWND owner);
    // Tells the user why the task failed (lastFailure, else the last error
    // the task left): a message box owned by the page window, titled like the
    // task's messages; taskTextId is the module's own string naming the task.
    int ShowFailureMessage(HWND owner, UINT taskTextId, DWORD lastError);
    // Tells the user when the open printer is not ready to print (paused,
    // offline, a problem at the printer, documents ahead) and asks whether to
    // send anyway: IDOK to go on, IDCANCEL when the task must not run.
    int AskAboutPrinter(HWND owner, HANDLE printer);
    // The same for a state already read.
    int AskAboutPrinterState(HWND owner, const PrinterState& state);
    // Text `id` of the module's own (1000 to 1099): the driver's translation in
    // its resource DLL when it has a sound one, else the module's English.
    std::wstring OwnText(UINT id);
    // The caption of the task's message boxes: the resource DLL's, else the module's own.
    std::wstring TaskCaption();
    int PrintCannedStream(int streamId, int nameId);
    // The parts of a task, each checked as the task will use it; false, with
    // the first missing or damaged part noted, when one fails.
    bool HasTaskParts(const TaskParts& parts, HANDLE printer);
    // A canned stream that is a whole sequence of packets, or null (noted).
    const void* LoadWholeStream(int streamId, DWORD* size);
    // A page kind byte that names a page a job knows, or null (noted).
    const BYTE* LoadPageKind(int kindId);
    // Whether the task dialog's template is there and can be shown (noted when not).
    bool HasTaskDialog(int templateId);
    // The driver directory, a backslash, then `name` and `extension` widened:
    // with no buffer, the characters to hold it with its terminator; else the
    // length written into `buffer` (of `capacity` characters), or 0 when it
    // does not fit there or cannot be made.
    int BuildHelpFilePath(const char* name, const char* extension, wchar_t* buffer, size_t capacity);

    CResourceModule* resources;
    wchar_t* printerName;
    LONG busy;
    HINSTANCE instance;
    DWORD primeEnabled;
    DWORD noticeEnabled;
    DWORD nameLength;
    AlignmentValues alignment;
    CMemBlock nameBlock;
    IHostDriverSettings* host;
    ULONG_PTR hostObject;
    // Why the running task's last step failed, for the message the user sees.
    JobFailure lastFailure;
    // What each task takes from the driver, set by each page class.
    const TaskParts* alignParts;
    const TaskParts* cleanParts;
    // The module's string that says what the running task had printed when
    // it failed; 0 while nothing was.
    UINT printedBeforeFailure;
    // Looked at once per page, so that a resource DLL without translations
    // is said once in the trace, not at every text.
    DriverTexts driverTexts;

    // Records a failure of the running task; the first one is kept.
    void NoteFailure(FailureKind kind, DWORD code, const wchar_t* detail = nullptr)
    {
        lastFailure.Note(kind, code, detail);
    }
    void NoteFailure(const JobFailure& failure)
    {
        if (failure.Failed())
            lastFailure.Note(failure.kind, failure.code, failure.detail);
    }
    // Records a resource of the driver's that is missing or damaged (code),
    // named by its id; the code is left as the last error.
    void NoteResourceFailure(int id, DWORD code);

protected:
    CServicesPage(CResourceModule* resources, const HostPageParams* params, IHostDriverSettings* host,
                  HINSTANCE instance, DWORD primeEnabled, DWORD noticeEnabled);
    ~CServicesPage();
    CServicesPage(const CServicesPage&) = delete;
    CServicesPage& operator=(const CServicesPage&) = delete;

    // The commands of dialog 265 for both selection procedures: a click in a
    // set selects its button and stores the choice in entry `entry` of the
    // set (set C only when `withSetC`); Continue needs a choice in sets A and B.
    BOOL OnPatternCommand(HWND dialog, WPARAM wParam, int entry, bool withSetC);

private:
    void ReleaseCommonState();
    // Runs the task of button 208 or 209 for the page window: only while no
    // other task runs for the printer and once the printer can be opened;
    // tells the user when it cannot run or fails. False when it failed.
    bool RunPageTask(HWND window, int button);
};
