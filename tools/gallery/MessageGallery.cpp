/*
 * Shows one of the module's message boxes by name and lets a script photograph it. A name is
 * looked up in two tables, one of printer states and one of failures, and the entry's values go to
 * a page object made for the call. Showing a box holds up the calling thread until it is answered,
 * so a second thread, started first, finds the window, announces it and closes it. The two threads
 * share one Watch record, whose result decides the return value.
 */
#include "MessageGallery.h"

#include <windows.h>
#include <winspool.h>

#include <cstdio>

#include "HostPrinterParams.h"
#include "HostResourceRecord.h"
#include "HostSettings.h"
#include "ReadyFile.h"
#include "page/HostServicesPage.h"
#include "resources/ResourceIds.h"
#include "tasks/PrinterState.h"

namespace {

constexpr int kLeft = 16;
constexpr int kTop = 16;
constexpr DWORD kPollMs = 100;
// Both loops of the watcher draw on this one budget: 600 polls of 100 ms, about a minute. A box
// found on the third poll leaves 597 for the script to finish.
constexpr int kGiveUpPolls = 600;

struct StateMessage {
    const wchar_t* name;
    PrinterState state;
};

// The status bit is set for Problem entries alone, the last value for Queued ones alone.
// state-queued and state-queued-one differ just there, 3 against 1.
const StateMessage kStates[] = {
    {L"state-deleting", {PrinterCondition::PendingDeletion, 0, 0}},
    {L"state-paused", {PrinterCondition::Paused, 0, 0}},
    {L"state-offline", {PrinterCondition::Offline, 0, 0}},
    {L"state-queued", {PrinterCondition::Queued, 0, 3}},
    {L"state-queued-one", {PrinterCondition::Queued, 0, 1}},
    {L"state-error", {PrinterCondition::Problem, PRINTER_STATUS_ERROR, 0}},
    {L"state-paper-out", {PrinterCondition::Problem, PRINTER_STATUS_PAPER_OUT, 0}},
    {L"state-paper-jam", {PrinterCondition::Problem, PRINTER_STATUS_PAPER_JAM, 0}},
    {L"state-paper-problem", {PrinterCondition::Problem, PRINTER_STATUS_PAPER_PROBLEM, 0}},
    {L"state-door-open", {PrinterCondition::Problem, PRINTER_STATUS_DOOR_OPEN, 0}},
    {L"state-no-ink", {PrinterCondition::Problem, PRINTER_STATUS_NO_TONER, 0}},
    {L"state-bin-full", {PrinterCondition::Problem, PRINTER_STATUS_OUTPUT_BIN_FULL, 0}},
    {L"state-attention", {PrinterCondition::Problem, PRINTER_STATUS_USER_INTERVENTION, 0}},
    {L"state-printer-memory", {PrinterCondition::Problem, PRINTER_STATUS_OUT_OF_MEMORY, 0}},
    {L"state-page-punt", {PrinterCondition::Problem, PRINTER_STATUS_PAGE_PUNT, 0}},
};

// Every task text and every reason at least once, with the codes and details
// the module records for them.
struct FailureMessage {
    const wchar_t* name;
    UINT taskText;
    FailureKind kind;
    DWORD code;
    // Null where the failure has no printer, file or resource to name.
    const wchar_t* detail;
};

const FailureMessage kFailures[] = {
    {L"align-unreachable", IDS_FAILED_ALIGN, FailureKind::PrinterUnreachable, ERROR_INVALID_PRINTER_NAME,
     L"Virtual Inkjet"},
    {L"clean-refused", IDS_FAILED_CLEAN, FailureKind::JobRefused, ERROR_NOT_READY, nullptr},
    {L"prime-refused", IDS_FAILED_PRIME, FailureKind::JobRefused, ERROR_ACCESS_DENIED, nullptr},
    {L"values-refused", IDS_FAILED_VALUES, FailureKind::JobRefused, ERROR_WRITE_FAULT, nullptr},
    {L"check-refused", IDS_FAILED_CHECK, FailureKind::JobRefused, ERROR_INVALID_HANDLE, nullptr},
    {L"clean-result-unshown", IDS_UNSHOWN_AFTER_CLEAN, FailureKind::None, ERROR_CANNOT_FIND_WND_CLASS, nullptr},
    {L"choice-unshown", IDS_UNSHOWN_AFTER_PATTERN, FailureKind::None, ERROR_INVALID_PARAMETER, nullptr},
    {L"align-result-unshown", IDS_UNSHOWN_AFTER_CHECK, FailureKind::OutOfMemory, ERROR_NOT_ENOUGH_MEMORY, nullptr},
    {L"clean-again-refused", IDS_FAILED_CLEAN_AGAIN, FailureKind::JobRefused, ERROR_ACCESS_DENIED, nullptr},
    {L"choice-again-unshown", IDS_UNSHOWN_CHOICE_AGAIN, FailureKind::None, ERROR_CANNOT_FIND_WND_CLASS, nullptr},
    {L"values-again-refused", IDS_FAILED_VALUES_AGAIN, FailureKind::JobRefused, ERROR_NOT_READY, nullptr},
    {L"align-renderer", IDS_FAILED_ALIGN, FailureKind::RendererMissing, ERROR_BAD_EXE_FORMAT, L"refscp.DLL"},
    {L"clean-resources", IDS_FAILED_CLEAN, FailureKind::ResourcesIncomplete, ERROR_RESOURCE_NAME_NOT_FOUND, L"288"},
    {L"align-memory", IDS_FAILED_ALIGN, FailureKind::OutOfMemory, ERROR_NOT_ENOUGH_MEMORY, nullptr},
    {L"clean-unknown", IDS_FAILED_CLEAN, FailureKind::None, ERROR_SUCCESS, nullptr},
    {L"clean-system-cause", IDS_FAILED_CLEAN, FailureKind::None, ERROR_DISK_FULL, nullptr},
    {L"align-unreachable-denied", IDS_FAILED_ALIGN, FailureKind::PrinterUnreachable, ERROR_ACCESS_DENIED,
     L"Virtual Inkjet"},
    {L"align-renderer-missing", IDS_FAILED_ALIGN, FailureKind::RendererMissing, ERROR_MOD_NOT_FOUND, L"refscp.DLL"},
    {L"align-busy", IDS_FAILED_ALIGN, FailureKind::PrinterBusy, ERROR_BUSY, L"Virtual Inkjet"},
    {L"align-nothing-rendered", IDS_FAILED_ALIGN, FailureKind::EmptyJob, ERROR_INVALID_DATA, nullptr},
};

// Waits for the message box of this process, announces it, and closes it
// when the script is done with it.
struct Watch {
    // Filled in before the thread starts; the thread reads it without a lock.
    std::wstring ready;
    // Written by the watcher and read by the caller after its wait. It stays false if no box
    // turned up or the ready file could not be written.
    bool announced = false;
};

// EnumWindows callback; `found` points to the caller's HWND, which stays untouched when nothing
// matches. #32770 is the class of all standard dialogs, so the process id keeps out those of other
// programs. A box that is not yet visible is passed over and met again on a later poll.
BOOL CALLBACK FindMessageBox(HWND window, LPARAM found)
{
    wchar_t name[16] = {};
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(window) && GetClassNameW(window, name, 16) &&
        lstrcmpW(name, L"#32770") == 0) {
        *reinterpret_cast<HWND*>(found) = window;
        // Ends the enumeration at the first match.
        return FALSE;
    }
    return TRUE;
}

DWORD WINAPI WatchMessageBox(void* parameter)
{
    Watch& watch = *static_cast<Watch*>(parameter);
    HWND box = nullptr;
    int polls = 0;
    for (; polls < kGiveUpPolls && !box; ++polls) {
        Sleep(kPollMs);
        EnumWindows(FindMessageBox, reinterpret_cast<LPARAM>(&box));
    }
    if (!box)
        return 1;
    SetWindowPos(box, HWND_TOP, kLeft, kTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // A few polls let the box paint where it now stands.
    Sleep(5 * kPollMs);
    watch.announced = WriteReady(watch.ready, box);
    for (; polls < kGiveUpPolls; ++polls) {
        if (GetFileAttributesW((watch.ready + L".done").c_str()) != INVALID_FILE_ATTRIBUTES)
            break;
        Sleep(kPollMs);
    }
    // Posted, not sent, because the box belongs to the other thread and the watcher need not wait
    // for it. A box with an IDCANCEL control is answered with that id, any other with IDOK.
    PostMessageW(box, WM_COMMAND, GetDlgItem(box, IDCANCEL) ? IDCANCEL : IDOK, 0);
    return 0;
}

}  // namespace

// States come first, then failures, in table order. The pointers are to string literals and stay
// valid for the whole run.
std::vector<const wchar_t*> ModuleMessageNames()
{
    std::vector<const wchar_t*> names;
    for (const StateMessage& message : kStates)
        names.push_back(message.name);
    for (const FailureMessage& message : kFailures)
        names.push_back(message.name);
    return names;
}

int ShowModuleMessage(const std::wstring& name, const std::wstring& language, const std::wstring& ready)
{
    // Any language but exactly "de" gives US English. The ids come out as 0x0407 for German and
    // 0x0409 for English.
    const LANGID shown =
        language == L"de" ? MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN) : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    SetThreadLocale(MAKELCID(shown, SORT_DEFAULT));
    // The setting belongs to the thread, so the message has to be shown from this same one, and it
    // must be made before any text is loaded.
    SetThreadUILanguage(shown);

    HMODULE services = LoadLibraryW(BesideProgram(L"services.dll").c_str());
    if (!services) {
        fprintf(stderr, "gallery: services.dll cannot be loaded (error %lu)\n", GetLastError());
        return 1;
    }
    HostResourceRecord resources(BesideProgram(L"svcres.dll"));
    HostPrinterParams params(L"Virtual Inkjet");
    HostSettings settings;
    auto* page =
        new CHostServicesPage(resources.AsResourceModule(), params.Get(), settings.Interface(), services, 1, 0);
    Watch watch;
    watch.ready = ready;
    // Has to run before the box opens, as this thread is then busy inside the box. If the thread
    // cannot be created, the box waits for a person and the result is 1.
    HANDLE watcher = CreateThread(nullptr, 0, WatchMessageBox, &watch, 0, nullptr);
    bool known = false;
    // Neither loop stops at a match, so names must be unique across both tables: a second box
    // under the same name would find the watcher already finished.
    for (const StateMessage& message : kStates) {
        if (name == message.name) {
            page->AskAboutPrinterState(nullptr, message.state);
            known = true;
        }
    }
    for (const FailureMessage& message : kFailures) {
        if (name == message.name) {
            page->lastFailure.Clear();
            // The kind and detail reach the message only through this record, since the call below
            // passes just the task text and the code; hence the order.
            page->NoteFailure(message.kind, message.code, message.detail);
            page->ShowFailureMessage(nullptr, message.taskText, message.code);
            known = true;
        }
    }
    if (!known)
        fprintf(stderr, "gallery: no message %ls\n", name.c_str());
    if (watcher) {
        WaitForSingleObject(watcher, known ? INFINITE : 0);
        CloseHandle(watcher);
    }
    // The page goes before services.dll is freed, and while the resources, params and settings it
    // was given still exist.
    page->DeletingDestructor(1);
    FreeLibrary(services);
    return known && watch.announced ? 0 : 1;
}
