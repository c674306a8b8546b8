/*
 * Records the timed events that TaskBench.cpp turns into figures. Attach swaps imports of the
 * module for static functions of TimelineAccess and hooks the thread's message retrieval; each
 * replacement calls the kept original and appends an event to the timeline that the file-wide
 * pointer names. Timed calls are appended when they return, so the list runs in order of
 * completion while each event still holds its start. Renderer time comes in through
 * RendererEntered and RendererLeft. Detach undoes the hook and patches but leaves the events for
 * reading.
 */
#include "TaskTimeline.h"

#include <psapi.h>
#include <winspool.h>

#include "ImportPatch.h"
#include "TimedScp.h"

namespace {

// The attached timeline, or null. Import replacements and the hook procedure are plain functions
// without a context argument, so this is how they reach it.
TaskTimeline* current = nullptr;

// The originals of the patched imports.
decltype(&OpenPrinterW) realOpenPrinter;
decltype(&ClosePrinter) realClosePrinter;
decltype(&StartDocPrinterW) realStartDoc;
decltype(&StartPagePrinter) realStartPage;
decltype(&WritePrinter) realWrite;
decltype(&EndPagePrinter) realEndPage;
decltype(&EndDocPrinter) realEndDoc;
decltype(&SetPrinterDataW) realSetData;
decltype(&PeekMessageW) realPeek;
decltype(&CreateMutexW) realCreateMutex;
decltype(&WaitForSingleObject) realWait;
decltype(&ReleaseMutex) realRelease;
decltype(&CloseHandle) realClose;
decltype(&GetProcAddress) realGetProcAddress;
decltype(&GetPrinterDriverW) realGetDriver;
decltype(&LoadLibraryExW) realLoadLibrary;
decltype(&FreeLibrary) realFreeLibrary;

// Nesting depth of renderer calls. Above zero, spooler and loader events are marked inRenderer,
// which lets Analyse subtract them from the renderer's own time.
int rendererDepth = 0;
// Start of the outermost renderer call; meaningful only while the depth is above zero.
double rendererEntered = 0;

std::wstring TitleOf(HWND window)
{
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    return title;
}

// "#32770" is the window class the system gives dialog boxes. A longer class name is cut to 15
// characters here and so still cannot equal it.
bool IsDialog(HWND window)
{
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    return lstrcmpW(name, L"#32770") == 0;
}

}  // namespace

// A friend of TaskTimeline, so that these static functions can reach its private Add. Each
// replacement must keep the signature and WINAPI convention of the import it stands in for,
// because the casts in PATCHES hide any mismatch from the compiler.
struct TimelineAccess {
    static TaskEvent Event(TaskEvent::Kind kind, double at, double until = 0)
    {
        // Clears the fields a kind does not use, so control, child, inRenderer and privateBytes
        // read as zero unless set later.
        TaskEvent event = {};
        event.kind = kind;
        event.at = at;
        event.until = until;
        return event;
    }
    static void Add(TaskEvent event)
    {
        if (current)
            current->Add(std::move(event));
    }
    static double Now() { return current ? current->Elapsed() : 0; }

    // Times one spooler call.
    template <typename Call>
    static BOOL Spooler(Call call, bool endsJob = false)
    {
        double from = Now();
        BOOL result = call();
        double to = Now();
        TaskEvent made = Event(TaskEvent::Spooler, from, to);
        made.inRenderer = rendererDepth > 0;
        Add(made);
        // Added after the call's own Spooler event, so a sum over the events before JobEnded
        // includes the EndDocPrinter call itself.
        if (endsJob)
            Add(Event(TaskEvent::JobEnded, to, to));
        return result;
    }

    static BOOL WINAPI OpenPrinter(LPWSTR name, HANDLE* printer, PRINTER_DEFAULTSW* defaults)
    {
        return Spooler([&] { return realOpenPrinter(name, printer, defaults); });
    }
    static BOOL WINAPI ClosePrinter(HANDLE printer)
    {
        return Spooler([&] { return realClosePrinter(printer); });
    }
    static DWORD WINAPI StartDoc(HANDLE printer, DWORD level, BYTE* info)
    {
        // StartDocPrinterW returns a job id, not a flag. DWORD and BOOL are both 32 bits wide, so
        // the id survives the trip through Spooler and back; the error code in SetData does
        // likewise.
        return Spooler([&] { return static_cast<BOOL>(realStartDoc(printer, level, info)); });
    }
    static BOOL WINAPI StartPage(HANDLE printer)
    {
        return Spooler([&] { return realStartPage(printer); });
    }
    static BOOL WINAPI Write(HANDLE printer, void* bytes, DWORD count, DWORD* written)
    {
        return Spooler([&] { return realWrite(printer, bytes, count, written); });
    }
    static BOOL WINAPI EndPage(HANDLE printer)
    {
        return Spooler([&] { return realEndPage(printer); });
    }
    static BOOL WINAPI GetDriver(HANDLE printer, LPWSTR environment, DWORD level, BYTE* info, DWORD size, DWORD* needed)
    {
        return Spooler([&] { return realGetDriver(printer, environment, level, info, size, needed); });
    }
    static BOOL WINAPI EndDoc(HANDLE printer)
    {
        return Spooler([&] { return realEndDoc(printer); }, true);
    }
    static DWORD WINAPI SetData(HANDLE printer, LPWSTR name, DWORD type, BYTE* data, DWORD size)
    {
        return static_cast<DWORD>(
            Spooler([&] { return static_cast<BOOL>(realSetData(printer, name, type, data, size)); }));
    }
    static BOOL WINAPI Peek(MSG* message, HWND window, UINT first, UINT last, UINT remove)
    {
        // Recorded before the real call, so it marks when the pump was reached, whether or not a
        // message was waiting. The hook runs inside the real call, so a click or paint it takes is
        // listed after this event.
        Add(Event(TaskEvent::Pump, Now()));
        return realPeek(message, window, first, last, remove);
    }

    template <typename Call>
    static auto Mutex(Call call) -> decltype(call())
    {
        double from = Now();
        auto result = call();
        Add(Event(TaskEvent::Mutex, from, Now()));
        return result;
    }
    static HANDLE WINAPI CreateMutex(SECURITY_ATTRIBUTES* attributes, BOOL owned, LPCWSTR name)
    {
        return Mutex([&] { return realCreateMutex(attributes, owned, name); });
    }
    static DWORD WINAPI Wait(HANDLE handle, DWORD milliseconds)
    {
        // The time includes however long the thread is blocked in the wait, not only the cost of
        // the call.
        return Mutex([&] { return realWait(handle, milliseconds); });
    }
    static BOOL WINAPI Release(HANDLE mutex)
    {
        return Mutex([&] { return realRelease(mutex); });
    }
    static BOOL WINAPI Close(HANDLE handle)
    {
        return Mutex([&] { return realClose(handle); });
    }

    // The renderer's DLLs, which the module loads and frees.
    static HMODULE WINAPI LoadDll(LPCWSTR name, HANDLE file, DWORD flags)
    {
        double from = Now();
        HMODULE loaded = realLoadLibrary(name, file, flags);
        TaskEvent made = Event(TaskEvent::Loader, from, Now());
        made.inRenderer = rendererDepth > 0;
        Add(made);
        return loaded;
    }
    static BOOL WINAPI FreeDll(HMODULE module)
    {
        double from = Now();
        BOOL freed = realFreeLibrary(module);
        TaskEvent made = Event(TaskEvent::Loader, from, Now());
        made.inRenderer = rendererDepth > 0;
        Add(made);
        return freed;
    }
    // The module's renderer factory is handed out with a TimedScp in front.
    static FARPROC WINAPI ProcAddress(HMODULE module, LPCSTR name)
    {
        FARPROC found = realGetProcAddress(module, name);
        // An import looked up by ordinal passes a small integer in place of a name; the
        // IS_INTRESOURCE test keeps lstrcmpA from reading it as a pointer.
        if (found && !IS_INTRESOURCE(name) && lstrcmpA(name, "BuildSCPManager") == 0) {
            // Stored again at each lookup, so a renderer that was freed and loaded anew replaces
            // the earlier address.
            realBuildScpManager = reinterpret_cast<BuildScpManagerFn>(found);
            return reinterpret_cast<FARPROC>(&BuildTimedScp);
        }
        return found;
    }
    static void Entered()
    {
        if (rendererDepth++ == 0)
            rendererEntered = Now();
    }
    static void Left()
    {
        // Only the outermost return makes an event: entries at 1.0 s and 1.2 s with returns at 1.3
        // s and 1.5 s give a single one from 1.0 to 1.5. Entered and Left must therefore be called
        // in pairs.
        if (--rendererDepth == 0)
            Add(Event(TaskEvent::Renderer, rendererEntered, Now()));
    }

    static LRESULT CALLBACK GetMessageHook(int code, WPARAM wParam, LPARAM lParam)
    {
        const MSG* message = reinterpret_cast<const MSG*>(lParam);
        // PM_REMOVE keeps a message that is first peeked and then removed from counting as two
        // clicks. The hook sees posted messages only, so a BM_CLICK delivered by SendMessage
        // leaves no event.
        if (code == HC_ACTION && wParam == PM_REMOVE && message->message == BM_CLICK) {
            TaskEvent click = Event(TaskEvent::Click, Now());
            click.control = GetDlgCtrlID(message->hwnd);
            Add(click);
        }
        // A dialog's WM_PAINT taken from the queue: it is on the screen and
        // about to be drawn.
        if (code == HC_ACTION && message->message == WM_PAINT && IsDialog(message->hwnd)) {
            // Paints are taken with or without removal, so one window can give several events;
            // Analyse uses the first that matches. For a page, the title comes from its parent,
            // the sheet.
            bool child = (GetWindowLongW(message->hwnd, GWL_STYLE) & WS_CHILD) != 0;
            TaskEvent painted = Event(TaskEvent::Painted, Now());
            painted.title = TitleOf(child ? GetParent(message->hwnd) : message->hwnd);
            painted.child = child;
            Add(painted);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
};

namespace {

struct Patch {
    const char* dll;
    const char* name;
    void* replacement;
    void** original;
};

// Attach and Detach both walk this table, so an entry added here is installed and undone without
// further code.
const Patch PATCHES[] = {
    {"winspool.drv", "OpenPrinterW", reinterpret_cast<void*>(&TimelineAccess::OpenPrinter),
     reinterpret_cast<void**>(&realOpenPrinter)},
    {"winspool.drv", "ClosePrinter", reinterpret_cast<void*>(&TimelineAccess::ClosePrinter),
     reinterpret_cast<void**>(&realClosePrinter)},
    {"winspool.drv", "StartDocPrinterW", reinterpret_cast<void*>(&TimelineAccess::StartDoc),
     reinterpret_cast<void**>(&realStartDoc)},
    {"winspool.drv", "StartPagePrinter", reinterpret_cast<void*>(&TimelineAccess::StartPage),
     reinterpret_cast<void**>(&realStartPage)},
    {"winspool.drv", "WritePrinter", reinterpret_cast<void*>(&TimelineAccess::Write),
     reinterpret_cast<void**>(&realWrite)},
    {"winspool.drv", "EndPagePrinter", reinterpret_cast<void*>(&TimelineAccess::EndPage),
     reinterpret_cast<void**>(&realEndPage)},
    {"winspool.drv", "GetPrinterDriverW", reinterpret_cast<void*>(&TimelineAccess::GetDriver),
     reinterpret_cast<void**>(&realGetDriver)},
    {"kernel32.dll", "LoadLibraryExW", reinterpret_cast<void*>(&TimelineAccess::LoadDll),
     reinterpret_cast<void**>(&realLoadLibrary)},
    {"kernel32.dll", "FreeLibrary", reinterpret_cast<void*>(&TimelineAccess::FreeDll),
     reinterpret_cast<void**>(&realFreeLibrary)},
    {"winspool.drv", "EndDocPrinter", reinterpret_cast<void*>(&TimelineAccess::EndDoc),
     reinterpret_cast<void**>(&realEndDoc)},
    {"winspool.drv", "SetPrinterDataW", reinterpret_cast<void*>(&TimelineAccess::SetData),
     reinterpret_cast<void**>(&realSetData)},
    {"user32.dll", "PeekMessageW", reinterpret_cast<void*>(&TimelineAccess::Peek), reinterpret_cast<void**>(&realPeek)},
    {"kernel32.dll", "GetProcAddress", reinterpret_cast<void*>(&TimelineAccess::ProcAddress),
     reinterpret_cast<void**>(&realGetProcAddress)},
    {"kernel32.dll", "CreateMutexW", reinterpret_cast<void*>(&TimelineAccess::CreateMutex),
     reinterpret_cast<void**>(&realCreateMutex)},
    {"kernel32.dll", "WaitForSingleObject", reinterpret_cast<void*>(&TimelineAccess::Wait),
     reinterpret_cast<void**>(&realWait)},
    {"kernel32.dll", "ReleaseMutex", reinterpret_cast<void*>(&TimelineAccess::Release),
     reinterpret_cast<void**>(&realRelease)},
    {"kernel32.dll", "CloseHandle", reinterpret_cast<void*>(&TimelineAccess::Close),
     reinterpret_cast<void**>(&realClose)},
};

}  // namespace

void RendererEntered()
{
    TimelineAccess::Entered();
}

void RendererLeft()
{
    TimelineAccess::Left();
}

TaskTimeline::TaskTimeline()
{
    // The counter's frequency is fixed while the system runs, so one reading serves. Taking a
    // start time here as well makes Elapsed usable before Attach.
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
}

TaskTimeline::~TaskTimeline()
{
    // Without this, a timeline destroyed while attached would leave the current pointer dangling
    // behind live patches.
    Detach();
}

bool TaskTimeline::Attach(HMODULE target, bool sampleMemory)
{
    // Refuses even a second Attach of the same timeline and changes nothing, since the originals
    // are shared and patching twice would store a replacement as its own original.
    if (current)
        return false;
    current = this;
    module = target;
    sampling = sampleMemory;
    events.clear();
    QueryPerformanceCounter(&start);
    bool all = true;
    for (const Patch& patch : PATCHES) {
        *patch.original = PatchImport(module, patch.dll, patch.name, patch.replacement);
        // A missing import does not end the loop: the rest are still patched and the result is
        // false. What was installed then stays until Detach.
        all = all && *patch.original;
    }
    DWORD thread = GetCurrentThreadId();
    // The hook covers the calling thread alone, which is why Attach must run on the user-interface
    // thread. A null module handle is allowed because that thread belongs to this process.
    hook = SetWindowsHookExW(WH_GETMESSAGE, &TimelineAccess::GetMessageHook, nullptr, thread);
    return all && hook;
}

void TaskTimeline::Detach()
{
    // Makes a repeated Detach harmless and keeps one timeline from undoing another's patches.
    if (current != this)
        return;
    if (hook)
        UnhookWindowsHookEx(hook);
    hook = nullptr;
    for (const Patch& patch : PATCHES) {
        // Imports that Attach could not patch have a null original and are skipped. The module
        // must still be loaded here, as its import table is written again.
        if (*patch.original)
            PatchImport(module, patch.dll, patch.name, *patch.original);
        *patch.original = nullptr;
    }
    current = nullptr;
}

double TaskTimeline::Elapsed() const
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Subtracting as integers first keeps full precision: 25,000 ticks at 10,000,000 per second
    // give 0.0025 s.
    return static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void TaskTimeline::Add(TaskEvent event)
{
    // Sampled when the event is appended, so for a timed call it is the figure after the return.
    // The query costs time at every event, and the benchmark samples only in its separate memory
    // run.
    if (sampling)
        event.privateBytes = PrivateBytes();
    events.push_back(std::move(event));
}

// Returns 0 when the query fails; main treats a zero for the open page as a failed memory run.
SIZE_T PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof(counters)))
        return 0;
    // Wine 8 leaves PrivateUsage at 0; PagefileUsage, the commit charge, is
    // the same figure on Windows and holds it under Wine.
    return counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
}
