/*
 * Plays a person working through dialogs while the watched thread is busy in the code that opens
 * them. A CBT hook on that thread records dialogs as they are activated and destroyed, and a
 * worker thread takes the declared steps in order, matches each to a recorded window and drives
 * its controls by messages. Both threads and the test share the record, steps, log and flags under
 * one guard, and an event wakes the worker after a change. The first failure ends the script, and
 * the worker then closes what is open so that the blocked code can return. Declare steps before
 * their dialogs open, and call Finish afterwards for the verdict.
 */
#include "ScriptedUser.h"

#include <commctrl.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <mutex>
#include <set>

// A window the user saw open.
struct ScriptedUser::Seen {
    HWND window;
    // Holds the title at activation until Settle replaces it with the one the window has once its
    // thread answers.
    std::wstring title;
    // Cleared when the window is destroyed. The entry itself stays, because the order of the list
    // is the order of opening and failure messages name closed windows too.
    bool alive;
    bool taken;           // a step took it
    bool settled;         // initialised: its thread has answered, the title is final
    DWORD cancelAskedAt;  // failure clean-up: when it was asked to end; 0: not yet
    bool closeAsked;
};

// The hook procedure is a plain function, so it finds the user of its thread
// in a table. Holding the table's lock across a call into the user keeps a
// user from being destroyed under a hook that is using it.
struct ScriptedUser::Hook {
    // Recursive, because OnActivate reads the window's title, which runs that window's procedure
    // on the same thread and may bring the hook in again. A function-local static exists from its
    // first use, whatever the order of static initialisation.
    static std::recursive_mutex& Lock()
    {
        static std::recursive_mutex lock;
        return lock;
    }
    // Keyed by thread id, one user for each watched thread. Take Lock before touching the map.
    static std::map<DWORD, ScriptedUser*>& Users()
    {
        static std::map<DWORD, ScriptedUser*> users;
        return users;
    }
    // Runs on the watched thread, before the window is really activated or destroyed, with the
    // window's handle in wParam.
    static LRESULT CALLBACK Procedure(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_ACTIVATE || code == HCBT_DESTROYWND) {
            std::lock_guard<std::recursive_mutex> hold(Lock());
            const auto found = Users().find(GetCurrentThreadId());
            if (found != Users().end()) {
                if (code == HCBT_ACTIVATE)
                    found->second->OnActivate(reinterpret_cast<HWND>(wParam));
                else
                    found->second->OnDestroy(reinterpret_cast<HWND>(wParam));
            }
        }
        // Reached with the lock released. The answer of the next hook is returned unchanged, so
        // watching neither blocks nor permits an activation by itself.
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
};

namespace {

// The pause between two rounds of clean-up in Monitor, when no event wakes the worker earlier.
constexpr DWORD CLEANUP_RETRY_MS = 500;
constexpr DWORD CLOSE_AFTER_MS = 2000;

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    // The first call measures and the second fills. The length is passed explicitly, so no
    // terminator is counted. Empty text has left already, because the conversion rejects a length
    // of 0.
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &result[0], size, nullptr, nullptr);
    return result;
}

std::wstring FromUtf8(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &result[0], size);
    return result;
}

// Single quotes mark window titles in the log, while InQuotes puts double quotes round the texts
// of controls.
std::string Quoted(const std::wstring& text)
{
    return "'" + Utf8(text) + "'";
}

std::string InQuotes(const std::wstring& text)
{
    return "\"" + Utf8(text) + "\"";
}

std::string Seconds(DWORD milliseconds)
{
    // Whole seconds are shortened: 2000 gives "2 s", 1500 stays "1500 ms".
    return milliseconds % 1000 ? std::to_string(milliseconds) + " ms" : std::to_string(milliseconds / 1000) + " s";
}

DWORD Remaining(DWORD deadline)
{
    // The signed difference survives the wrap of the tick count: with a deadline of 0x10 and the
    // clock at 0xFFFFFFF0, 0x20 or 32 ms are left. A deadline already passed gives a negative
    // number and so 0. This holds for timeouts below 2^31 ms.
    const LONG left = static_cast<LONG>(deadline - GetTickCount());
    return left > 0 ? static_cast<DWORD>(left) : 0;
}

// True when the window answered in time, whatever the answer was, which is in result. A timeout of
// 0 is raised to 1 ms. Don't call this with the guard held: the receiving thread may be waiting
// for the guard in its hook.
bool SendWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result, DWORD timeoutMs)
{
    return SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, std::max<DWORD>(timeoutMs, 1), result) !=
           0;
}

// WM_GETTEXT, sent: the window belongs to the hooked thread, which answers
// from its message loop.
bool TextOf(HWND window, DWORD timeoutMs, std::wstring* text)
{
    DWORD_PTR length = 0;
    if (!SendWithin(window, WM_GETTEXTLENGTH, 0, 0, &length, timeoutMs))
        return false;
    // One more character for the terminator. If the text grows between the two messages, the
    // reader gets the first length characters of it.
    std::vector<wchar_t> buffer(length + 1);
    DWORD_PTR copied = 0;
    if (!SendWithin(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), &copied, timeoutMs))
        return false;
    text->assign(buffer.data(), std::min<size_t>(copied, length));
    return true;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    // The buffer starts zeroed, so a window that is already gone gives an empty name, which
    // matches no class compared here.
    return name;
}

// What a user reads for a control without a text of its own (a picture
// button, a radio button of a pattern): the nearest visible static text of
// its dialog beside it on its right, else the nearest above it; "" for none.
std::string LabelOf(HWND control, DWORD timeoutMs)
{
    RECT own;
    const HWND dialog = GetParent(control);
    if (!dialog || !GetWindowRect(control, &own))
        return "";
    // The middle of the control decides which statics line up with it. A control from y 20 to 40
    // has its middle at 30, so a static from 24 to 36 that starts 8 pixels to its right is beside
    // it with a gap of 8.
    const LONG middleY = (own.top + own.bottom) / 2;
    const LONG middleX = (own.left + own.right) / 2;
    HWND beside = nullptr, above = nullptr;
    LONG besideGap = LONG_MAX, aboveGap = LONG_MAX;
    for (HWND other = GetWindow(dialog, GW_CHILD); other; other = GetWindow(other, GW_HWNDNEXT)) {
        RECT at;
        const LONG style = GetWindowLongW(other, GWL_STYLE);
        // Static controls also show icons, bitmaps and frames. The type bits let through just the
        // kinds that carry text.
        const LONG kind = style & SS_TYPEMASK;
        if (other == control || !(style & WS_VISIBLE) || ClassOf(other) != L"Static" || !GetWindowRect(other, &at) ||
            (kind != SS_LEFT && kind != SS_CENTER && kind != SS_RIGHT && kind != SS_LEFTNOWORDWRAP &&
             kind != SS_SIMPLE))
            continue;
        // The strict comparison keeps the first static in window order when two are equally near.
        if (at.left >= own.right && at.top <= middleY && middleY < at.bottom && at.left - own.right < besideGap) {
            beside = other;
            besideGap = at.left - own.right;
        } else if (at.bottom <= own.top && at.left <= middleX && middleX < at.right && own.top - at.bottom < aboveGap) {
            above = other;
            aboveGap = own.top - at.bottom;
        }
    }
    std::wstring text;
    if (beside && TextOf(beside, timeoutMs, &text))
        return "beside " + InQuotes(text);
    // Also reached when a static beside the control was found but did not answer in time.
    if (above && TextOf(above, timeoutMs, &text))
        return "under " + InQuotes(text);
    return "";
}

bool IsSheet(HWND window)
{
    // Recognises a property sheet by a tab control among its direct children, so a plain dialog
    // with a tab control of its own would count as one too.
    return FindWindowExW(window, nullptr, WC_TABCONTROLW, nullptr) != nullptr;
}

// The button ids a message box of this type shows. MB_OK falls to the default, as does a type not
// listed. The caller passes the style already masked to its type bits.
std::set<int> ButtonsOfStyle(UINT type)
{
    switch (type) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE:
        return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default:
        return {IDOK};
    }
}

std::string IdList(const std::set<int>& ids)
{
    // A set is sorted, so the order does not depend on the window: OK and Cancel read "{1, 2}".
    std::string text;
    for (int id : ids)
        text += (text.empty() ? "" : ", ") + std::to_string(id);
    return "{" + text + "}";
}

// Null stands for a box without an icon, and CheckIcon then expects to find none.
const wchar_t* IconOfStyle(UINT icon)
{
    switch (icon) {
    case MB_ICONHAND:
        return IDI_HAND;
    case MB_ICONQUESTION:
        return IDI_QUESTION;
    case MB_ICONEXCLAMATION:
        return IDI_EXCLAMATION;
    case MB_ICONASTERISK:
        return IDI_ASTERISK;
    default:
        return nullptr;
    }
}

std::string IconName(UINT icon)
{
    switch (icon) {
    case MB_ICONHAND:
        return "the stop icon";
    case MB_ICONQUESTION:
        return "the question icon";
    case MB_ICONEXCLAMATION:
        return "the exclamation icon";
    case MB_ICONASTERISK:
        return "the information icon";
    default:
        return "no icon";
    }
}

struct Children {
    std::set<int> buttons;    // visible push buttons
    std::vector<HWND> icons;  // visible icon statics
};

// Called for every descendant of the dialog, not just direct children. Returning TRUE keeps the
// enumeration going, so hidden and unrelated windows are merely passed over.
BOOL CALLBACK CollectChild(HWND child, LPARAM context)
{
    auto* children = reinterpret_cast<Children*>(context);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    // Looks at the control's own visible bit, which is set even while the dialog around it is not
    // shown.
    if (!(style & WS_VISIBLE))
        return TRUE;
    const std::wstring kind = ClassOf(child);
    if (lstrcmpiW(kind.c_str(), L"Button") == 0) {
        const LONG type = style & BS_TYPEMASK;
        // Check boxes, radio buttons and group boxes are of class Button too, and the type bits
        // keep them out of the set.
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
            children->buttons.insert(GetDlgCtrlID(child));
    } else if (lstrcmpiW(kind.c_str(), L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
        children->icons.push_back(child);
    }
    return TRUE;
}

}  // namespace

// A null pointer becomes an empty text.
ScriptedUser::Text::Text(const char* utf8) : value(FromUtf8(utf8 ? utf8 : "")) {}
ScriptedUser::Text::Text(const std::string& utf8) : value(FromUtf8(utf8)) {}

ScriptedUser::Step::Step(ScriptedUser* owner, Mode stepMode, std::wstring windowTitle, DWORD timeout)
    : user(owner), mode(stepMode), title(std::move(windowTitle)), timeoutMs(timeout), done(false)
{}

// The common end of the action methods. The guard is needed because the worker may be reading this
// step's list already. An action is accepted while the step is waiting or running. Once RunStep
// has found the list exhausted and set done, a late action is a failure instead of being silently
// dropped.
ScriptedUser::Step& ScriptedUser::Step::Add(const Action& action)
{
    EnterCriticalSection(&user->guard);
    if (done || user->closing)
        user->Fail("an action for " + Quoted(title) + " was declared after its step had run");
    else
        actions.push_back(action);
    LeaveCriticalSection(&user->guard);
    // Signalled after the guard is released, so the woken worker can take it at once.
    user->Signal();
    return *this;
}

ScriptedUser::Step& ScriptedUser::Step::Press(int id)
{
    return Add({Kind::Press, id, {}, 0, nullptr});
}
ScriptedUser::Step& ScriptedUser::Step::PressOnPage(int id)
{
    return Add({Kind::PressOnPage, id, {}, 0, nullptr});
}
ScriptedUser::Step& ScriptedUser::Step::Command(int id)
{
    return Add({Kind::Command, id, {}, 0, nullptr});
}
ScriptedUser::Step& ScriptedUser::Step::Esc()
{
    return Add({Kind::Esc, IDCANCEL, {}, 0, nullptr});
}
ScriptedUser::Step& ScriptedUser::Step::CheckText(int id, const Text& expected)
{
    return Add({Kind::CheckText, id, expected.value, 0, nullptr});
}
ScriptedUser::Step& ScriptedUser::Step::CheckPageText(int id, const Text& expected)
{
    return Add({Kind::CheckPageText, id, expected.value, 0, nullptr});
}
ScriptedUser::Step& ScriptedUser::Step::CheckChecked(int id, bool checked)
{
    // The style field carries the expected state here: 1 for checked, 0 for not.
    return Add({Kind::CheckChecked, id, {}, checked ? 1u : 0u, nullptr});
}
ScriptedUser::Step& ScriptedUser::Step::ReadText(int id, std::wstring* text)
{
    return Add({Kind::ReadText, id, {}, 0, text});
}
ScriptedUser::Step& ScriptedUser::Step::CloseSheet()
{
    return Add({Kind::CloseSheet, 0, {}, 0, nullptr});
}
ScriptedUser::Step& ScriptedUser::Step::WaitClosed()
{
    return Add({Kind::WaitClosed, 0, {}, 0, nullptr});
}
ScriptedUser::Step& ScriptedUser::Step::Call(const char* what, std::function<void()> action)
{
    // The description travels in the text field and is used for the log line alone.
    return Add({Kind::Call, 0, Text(what).value, 0, nullptr, std::move(action)});
}

ScriptedUser::ScriptedUser(DWORD hookedThread)
    : threadId(hookedThread),
      hook(nullptr),
      changed(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      worker(nullptr),
      closing(false),
      nothingMore(false),
      failed(false),
      finished(false),
      ok(false),
      finishTimeoutMs(DEFAULT_TIMEOUT_MS)
{
    // Comes before the first possible Fail, which takes the guard and signals the event created in
    // the initialiser list.
    InitializeCriticalSection(&guard);
    {
        std::lock_guard<std::recursive_mutex> hold(Hook::Lock());
        // Does not replace an existing entry: the first user of a thread keeps it, and this one
        // fails.
        if (!Hook::Users().emplace(threadId, this).second)
            Fail("another scripted user watches thread " + std::to_string(threadId));
    }
    // No module handle is needed, because the hook procedure lies in this process and the hook
    // covers one of its threads.
    hook = SetWindowsHookExW(WH_CBT, &Hook::Procedure, nullptr, threadId);
    if (!hook)
        Fail("cannot hook thread " + std::to_string(threadId) + " (error " + std::to_string(GetLastError()) + ")");
    // Started last, since the worker uses the guard, the event and the flags from its first
    // moment.
    worker = CreateThread(nullptr, 0, &ScriptedUser::WorkerMain, this, 0, nullptr);
}

ScriptedUser::~ScriptedUser()
{
    // A test that never asked for the verdict still fails, with the log as explanation. Finish
    // also waits for the worker to end, which must happen before the event and the guard it uses
    // are destroyed below.
    if (!finished && !Finish())
        ADD_FAILURE() << "the scripted user failed and the test did not ask (Finish):\n" << Log();
    if (worker)
        CloseHandle(worker);
    CloseHandle(changed);
    DeleteCriticalSection(&guard);
}

ScriptedUser::Step& ScriptedUser::AddStep(Step::Mode mode, const Text& title, DWORD timeoutMs)
{
    EnterCriticalSection(&guard);
    if (closing)
        Fail("a step for " + Quoted(title.value) + " was declared after Finish");
    steps.push_back(Step(this, mode, title.value, timeoutMs));
    Step& step = steps.back();
    // The step is added even when it comes too late, so that the caller has a valid reference to
    // chain on. Marked done, it refuses each action with a failure of its own.
    if (closing)
        step.done = true;
    LeaveCriticalSection(&guard);
    Signal();
    return step;
}

ScriptedUser::Step& ScriptedUser::Expect(const Text& title, DWORD timeoutMs)
{
    return AddStep(Step::Mode::New, title, timeoutMs);
}

// Picks a window that an earlier step took and that is still open, without waiting for later
// windows to close. If there is none, the step fails at once, so the timeout matters just for its
// actions.
ScriptedUser::Step& ScriptedUser::Again(const Text& title)
{
    return AddStep(Step::Mode::Again, title, DEFAULT_TIMEOUT_MS);
}

ScriptedUser::Step& ScriptedUser::BackTo(const Text& title, DWORD timeoutMs)
{
    return AddStep(Step::Mode::BackTo, title, timeoutMs);
}

// Turns one call into a step with three checks, which run before the actions the caller chains on,
// so the box is checked before a button closes it. The style is split by its masks: MB_OKCANCEL |
// MB_ICONQUESTION is 0x21, giving button type 0x1 and icon 0x20.
ScriptedUser::Step& ScriptedUser::ExpectMessageBox(const Text& caption, const Text& text, UINT style, DWORD timeoutMs)
{
    Step& step = Expect(caption, timeoutMs);
    step.CheckText(0xFFFF, text);
    step.Add({Step::Kind::CheckButtons, 0, {}, style & MB_TYPEMASK, nullptr});
    step.Add({Step::Kind::CheckIcon, 0, {}, style & MB_ICONMASK, nullptr});
    return step;
}

// Lets the declared steps run to their end, waits for the worker and returns whether nothing
// failed. Later calls return the stored result. The timeout limits how long open windows may take
// to close after the last step, not the steps themselves.
bool ScriptedUser::Finish(DWORD timeoutMs)
{
    EnterCriticalSection(&guard);
    if (closing) {
        const bool result = ok;
        LeaveCriticalSection(&guard);
        return result;
    }
    closing = true;
    finishTimeoutMs = timeoutMs;
    // On the hooked thread the code under test has returned: nothing opens now.
    nothingMore = GetCurrentThreadId() == threadId;
    LeaveCriticalSection(&guard);
    Signal();

    // The worker may be sending to windows of this thread: answer while waiting.
    while (worker && MsgWaitForMultipleObjects(1, &worker, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        MSG message;
        // The peek delivers pending sent messages and takes nothing from the queue. Without it,
        // the worker's messages to this thread would go unanswered until they timed out.
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    {
        // A hook call in progress holds this lock and finishes first, and later calls no longer
        // find the user.
        std::lock_guard<std::recursive_mutex> hold(Hook::Lock());
        const auto found = Hook::Users().find(threadId);
        // A user that was refused because its thread was already watched must leave the other
        // user's entry in place.
        if (found != Hook::Users().end() && found->second == this)
            Hook::Users().erase(found);
    }
    if (hook)
        UnhookWindowsHookEx(hook);
    hook = nullptr;

    EnterCriticalSection(&guard);
    finished = true;
    ok = !failed;
    const bool result = ok;
    LeaveCriticalSection(&guard);
    return result;
}

std::string ScriptedUser::Log() const
{
    EnterCriticalSection(&guard);
    std::string text;
    for (const std::string& line : log)
        text += line + "\n";
    LeaveCriticalSection(&guard);
    return text;
}

// Lists windows in the order they opened, closed ones included.
std::vector<std::wstring> ScriptedUser::Opened() const
{
    EnterCriticalSection(&guard);
    std::vector<std::wstring> titles;
    for (const Seen& window : seen)
        titles.push_back(window.title);
    LeaveCriticalSection(&guard);
    return titles;
}

void ScriptedUser::OnActivate(HWND window)
{
    // The system's class for dialogs, which message boxes and property sheets share. Other windows
    // are ignored.
    if (ClassOf(window) != L"#32770")
        return;
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    EnterCriticalSection(&guard);
    // A dialog is activated again whenever the focus returns to it, and just the first time
    // counts. Asking for an open entry matters because Windows reuses handles: a new dialog with
    // the handle of a closed one gets an entry of its own.
    const bool known =
        std::any_of(seen.begin(), seen.end(), [window](const Seen& s) { return s.window == window && s.alive; });
    if (!known) {
        seen.push_back({window, title, true, false, false, 0, false});
    }
    LeaveCriticalSection(&guard);
    if (!known)
        Signal();
}

void ScriptedUser::OnDestroy(HWND window)
{
    // The hook reports the destruction of controls and other windows too, and the worker is woken
    // just for a recorded dialog.
    bool ours = false;
    EnterCriticalSection(&guard);
    for (Seen& s : seen) {
        if (s.window == window && s.alive) {
            s.alive = false;
            log.push_back("closed " + Quoted(s.title));
            ours = true;
        }
    }
    LeaveCriticalSection(&guard);
    if (ours)
        Signal();
}

DWORD WINAPI ScriptedUser::WorkerMain(void* self)
{
    static_cast<ScriptedUser*>(self)->Work();
    return 0;
}

// The worker's whole life: the steps in order, then Monitor in every case. Finish does not cut the
// script short, because closing stops this loop only when no declared step is left.
void ScriptedUser::Work()
{
    for (size_t index = 0;; ++index) {
        Step* step = nullptr;
        for (;;) {
            Settle();
            EnterCriticalSection(&guard);
            // Past the last declared step, a dialog belongs to nobody. This is why a step must be
            // declared before its dialog opens: the worker does not wait for a declaration that
            // may follow.
            if (index >= steps.size() && !failed) {
                if (const Seen* stray = Untaken())
                    Fail("unexpected dialog " + Quoted(stray->title) + " opened after the last step");
            }
            const bool stop = failed || (index >= steps.size() && closing);
            if (!stop && index < steps.size())
                step = &steps[index];
            LeaveCriticalSection(&guard);
            if (stop || step)
                break;
            // No timeout is needed: new steps, opened and closed windows, failures and Finish each
            // signal the event.
            WaitForSingleObject(changed, INFINITE);
        }
        if (!step || !RunStep(*step))
            break;
    }
    Monitor();
}

// Waits until check answers something other than Pending. Both callbacks run under the guard, so
// they may read the record but must not send messages. A failure recorded by another thread ends
// the wait as well.
bool ScriptedUser::WaitFor(DWORD deadline, const std::function<Wait()>& check,
                           const std::function<std::string()>& timedOut)
{
    for (;;) {
        Settle();
        EnterCriticalSection(&guard);
        const Wait answer = failed ? Wait::Failed : check();
        LeaveCriticalSection(&guard);
        if (answer != Wait::Pending)
            return answer == Wait::Done;
        // Looked at after the check, so a condition that came true just before time ran out still
        // counts.
        const DWORD left = Remaining(deadline);
        if (left == 0) {
            EnterCriticalSection(&guard);
            Fail(timedOut());
            LeaveCriticalSection(&guard);
            return false;
        }
        // The event may have been signalled for something else, so each wake leads to a fresh
        // check with whatever time remains.
        WaitForSingleObject(changed, left);
    }
}

// Called under the guard. Windows not yet settled are left out, because their title may still
// change and a failure message would name the wrong one.
const ScriptedUser::Seen* ScriptedUser::Untaken() const
{
    for (const Seen& s : seen) {
        if (!s.taken && s.settled)
            return &s;
    }
    return nullptr;
}

// A window is activated before its initialisation is over (a property sheet
// sets its title later), so the user looks at it once its thread answers a
// message: by then the thread is back in a message loop.
void ScriptedUser::Settle()
{
    // The handles are copied so that messages can be sent with the guard free. The watched thread
    // may itself be waiting for the guard in OnActivate, and could not answer until it got it.
    std::vector<HWND> pending;
    EnterCriticalSection(&guard);
    for (const Seen& s : seen) {
        if (!s.settled)
            pending.push_back(s.window);
    }
    LeaveCriticalSection(&guard);

    for (HWND window : pending) {
        DWORD_PTR ignored = 0;
        std::wstring title;
        const bool answered = SendWithin(window, WM_NULL, 0, 0, &ignored, DEFAULT_TIMEOUT_MS) &&
                              TextOf(window, DEFAULT_TIMEOUT_MS, &title);
        EnterCriticalSection(&guard);
        // Searched from the newest, since an older, closed entry can have the same handle.
        for (auto s = seen.rbegin(); s != seen.rend(); ++s) {
            if (s->window == window && !s->settled) {
                if (answered)
                    s->title = title;
                // Set even without an answer, as when the window has closed meanwhile. The entry
                // then keeps its title from activation, and the script is not held up by it
                // forever.
                s->settled = true;
                log.push_back("opened " + Quoted(s->title));
                break;
            }
        }
        LeaveCriticalSection(&guard);
    }
}

// Under guard. The newest open window of that title that a step took.
ScriptedUser::Wait ScriptedUser::FindWindowFor(const Step& step, HWND* window)
{
    if (step.mode == Step::Mode::New) {
        for (Seen& s : seen) {
            if (s.taken)
                continue;
            // Windows are taken strictly in the order they opened, so an unsettled one is waited
            // for and not passed over in favour of a later one.
            if (!s.settled)
                return Wait::Pending;
            // The oldest window not yet taken must be the expected one. A different title fails at
            // once, without waiting for the right dialog to follow.
            if (s.title != step.title) {
                Fail("expected dialog " + Quoted(step.title) + "; " + Quoted(s.title) +
                     " opened instead; saw: " + SawList());
                return Wait::Failed;
            }
            // The window may be closed already. It is taken all the same, and RunAction reports
            // the closing if an action still needs it.
            s.taken = true;
            *window = s.window;
            return Wait::Done;
        }
        // Tested after the loop, so that dialogs opened before the code returned are still
        // matched. With none left, failing here saves waiting for the timeout.
        if (nothingMore) {
            Fail("expected dialog " + Quoted(step.title) +
                 ", but the code under test returned without opening it; saw: " + SawList());
            return Wait::Failed;
        }
        return Wait::Pending;
    }
    for (auto s = seen.rbegin(); s != seen.rend(); ++s) {
        if (s->taken && s->alive && s->title == step.title) {
            *window = s->window;
            return step.mode == Step::Mode::Again ? Wait::Done : OnTop(s->window, step.title);
        }
    }
    Fail("expected " + Quoted(step.title) + " to be open still; saw: " + SawList());
    return Wait::Failed;
}

// Under guard. Done when every window that opened after `window` has closed;
// a window no step took means the script went wrong.
ScriptedUser::Wait ScriptedUser::OnTop(HWND window, const std::wstring& title)
{
    if (const Seen* stray = Untaken()) {
        Fail("unexpected dialog " + Quoted(stray->title) + " while waiting to be back at " + Quoted(title) +
             "; saw: " + SawList());
        return Wait::Failed;
    }
    // The list is in opening order. With A and B open and C closed, being back at A stays pending
    // until B has closed, while B itself counts as on top already.
    bool after = false;
    for (const Seen& s : seen) {
        if (s.window == window && s.alive)
            after = true;
        else if (after && s.alive)
            return Wait::Pending;
    }
    if (!after) {
        Fail(Quoted(title) + " is no longer open; saw: " + SawList());
        return Wait::Failed;
    }
    return Wait::Done;
}

bool ScriptedUser::RunStep(Step& step)
{
    HWND window = nullptr;
    // This deadline covers finding the window. Actions that wait start their own with the same
    // timeout.
    const DWORD deadline = GetTickCount() + step.timeoutMs;
    const bool found = WaitFor(
        deadline, [&] { return FindWindowFor(step, &window); },
        [&] {
            return std::string(step.mode == Step::Mode::New ? "expected dialog " : "expected to be back at ") +
                   Quoted(step.title) + " within " + Seconds(step.timeoutMs) + "; saw: " + SawList();
        });
    if (!found)
        return false;
    if (step.mode != Step::Mode::New)
        Note("back at " + Quoted(step.title));

    for (size_t index = 0;; ++index) {
        EnterCriticalSection(&guard);
        const bool more = index < step.actions.size();
        // Copied under the guard, so that the action stays valid while the test appends others to
        // the list.
        const Step::Action action = more ? step.actions[index] : Step::Action{};
        // Set in the same hold of the guard that found the list exhausted. An action added at that
        // moment is therefore either run or reported by Add, never lost.
        if (!more)
            step.done = true;
        LeaveCriticalSection(&guard);
        if (!more)
            return true;
        if (!RunAction(step, window, action))
            return false;
    }
}

// The dialog is the window itself or a property sheet's current page, and where words the place
// for the log. A person could not press a hidden or disabled button, so either state fails the
// step.
bool ScriptedUser::Press(const Step& step, HWND dialog, int id, const char* where)
{
    const HWND control = GetDlgItem(dialog, id);
    const std::string place = std::string(where) + Quoted(step.title);
    if (!control) {
        Fail("no control " + std::to_string(id) + place);
        return false;
    }
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    if (!(style & WS_VISIBLE) || (style & WS_DISABLED)) {
        Fail("control " + std::to_string(id) + place + " is " + (style & WS_DISABLED ? "disabled" : "hidden"));
        return false;
    }
    std::wstring text;
    // Read before the click, which may destroy the control. A button without text is logged by its
    // label, as in: pressed 1020 (beside "Width") in 'Page'.
    TextOf(control, step.timeoutMs, &text);
    const std::string label = text.empty() ? LabelOf(control, step.timeoutMs) : "";
    // Posted, not sent: a click that opens a modal dialog would keep a sent message from returning
    // until that dialog closed, and the worker has to serve it.
    PostMessageW(control, BM_CLICK, 0, 0);
    Note("pressed " + std::to_string(id) + " " + (label.empty() ? InQuotes(text) : "(" + label + ")") + place);
    return true;
}

bool ScriptedUser::CheckText(const Step& step, HWND dialog, int id, const std::wstring& expected, const char* where)
{
    const HWND control = GetDlgItem(dialog, id);
    const std::string place = std::string(where) + Quoted(step.title);
    std::wstring text;
    if (!control || !TextOf(control, step.timeoutMs, &text)) {
        Fail("cannot read the text of control " + std::to_string(id) + place);
        return false;
    }
    // An exact comparison, in which case, spaces and the ampersand of a mnemonic count.
    if (text != expected) {
        Fail("text of control " + std::to_string(id) + place + ": expected " + InQuotes(expected) + ", found " +
             InQuotes(text));
        return false;
    }
    Note("read " + std::to_string(id) + " " + InQuotes(text) + place);
    return true;
}

bool ScriptedUser::RunAction(const Step& step, HWND window, const Step::Action& action)
{
    using Kind = Step::Kind;
    EnterCriticalSection(&guard);
    const bool alive = IsAlive(window);
    LeaveCriticalSection(&guard);
    // WaitClosed is satisfied by a closed window, and CloseSheet reports one through OnTop. The
    // other actions need the window open.
    if (!alive && action.kind != Kind::WaitClosed && action.kind != Kind::CloseSheet) {
        Fail(Quoted(step.title) + " closed before the script was done with it");
        return false;
    }

    HWND page = nullptr;
    if (action.kind == Kind::PressOnPage || action.kind == Kind::CheckPageText) {
        DWORD_PTR current = 0;
        // Asked anew for each page action, because an earlier one may have switched pages.
        if (SendWithin(window, PSM_GETCURRENTPAGEHWND, 0, 0, &current, step.timeoutMs))
            page = reinterpret_cast<HWND>(current);
        if (!page) {
            Fail(Quoted(step.title) + " shows no property sheet page");
            return false;
        }
    }

    switch (action.kind) {
    case Kind::Press:
        return Press(step, window, action.id, " in ");
    case Kind::PressOnPage:
        return Press(step, page, action.id, " on the page of ");
    case Kind::Command:
        // Sends the dialog what a button or menu item would, without needing a control of that id.
        // It is posted for the same reason as a click.
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(action.id, BN_CLICKED), 0);
        Note("sent command " + std::to_string(action.id) + " to " + Quoted(step.title));
        return true;
    case Kind::Esc:
        // It has to pass through the queue, because the dialog's message loop is what turns Esc
        // into a cancel command. The last argument is a repeat count of 1.
        PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 1);
        Note("pressed Esc in " + Quoted(step.title));
        return true;
    case Kind::CheckText:
        return CheckText(step, window, action.id, action.text, " in ");
    case Kind::CheckPageText:
        return CheckText(step, page, action.id, action.text, " on the page of ");
    case Kind::ReadText: {
        const HWND control = GetDlgItem(window, action.id);
        // Writes into the test's own string from the worker thread. The string must outlive the
        // script and is settled once Finish has returned.
        if (!control || !TextOf(control, step.timeoutMs, action.out)) {
            Fail("cannot read the text of control " + std::to_string(action.id) + " in " + Quoted(step.title));
            return false;
        }
        Note("read " + std::to_string(action.id) + " " + InQuotes(*action.out) + " in " + Quoted(step.title));
        return true;
    }
    case Kind::CheckChecked: {
        const HWND control = GetDlgItem(window, action.id);
        DWORD_PTR state = 0;
        if (!control || !SendWithin(control, BM_GETCHECK, 0, 0, &state, step.timeoutMs)) {
            Fail("cannot read the state of control " + std::to_string(action.id) + " in " + Quoted(step.title));
            return false;
        }
        // The indeterminate state of a three-state box counts as not checked.
        const bool checked = state == BST_CHECKED;
        if (checked != (action.style != 0)) {
            Fail("control " + std::to_string(action.id) + " in " + Quoted(step.title) + " is " +
                 (checked ? "checked" : "not checked"));
            return false;
        }
        return true;
    }
    case Kind::CheckButtons: {
        Children children;
        EnumChildWindows(window, &CollectChild, reinterpret_cast<LPARAM>(&children));
        const std::set<int> expected = ButtonsOfStyle(action.style);
        // The sets must be equal, so a surplus button fails the check just as a missing one does.
        if (children.buttons != expected) {
            Fail("buttons of " + Quoted(step.title) + ": expected " + IdList(expected) + ", found " +
                 IdList(children.buttons));
            return false;
        }
        return true;
    }
    case Kind::CheckIcon: {
        Children children;
        EnumChildWindows(window, &CollectChild, reinterpret_cast<LPARAM>(&children));
        // Stays null when no visible static holds an icon, which is what a style without an icon
        // expects.
        HICON shown = nullptr;
        for (HWND icon : children.icons) {
            DWORD_PTR handle = 0;
            if (SendWithin(icon, STM_GETICON, 0, 0, &handle, step.timeoutMs) && handle)
                shown = reinterpret_cast<HICON>(handle);
        }
        const wchar_t* expectedId = IconOfStyle(action.style);
        // System icons are shared: loading one again gives the same handle, so comparing handles
        // compares icons.
        const HICON expected = expectedId ? LoadIconW(nullptr, expectedId) : nullptr;
        if (shown != expected) {
            Fail(Quoted(step.title) + " should show " + IconName(action.style) + " but shows " +
                 (shown ? "another icon" : "none"));
            return false;
        }
        return true;
    }
    case Kind::CloseSheet: {
        // One deadline for both waits: time spent on the windows above is taken from the time the
        // sheet has to close.
        const DWORD deadline = GetTickCount() + step.timeoutMs;
        const bool onTop = WaitFor(
            deadline, [&] { return OnTop(window, step.title); },
            [&] { return "the windows on top of " + Quoted(step.title) + " did not close; saw: " + SawList(); });
        if (!onTop)
            return false;
        PostMessageW(window, PSM_PRESSBUTTON, PSBTN_OK, 0);
        Note("pressed OK in " + Quoted(step.title));
        return WaitFor(
            deadline, [&] { return IsAlive(window) ? Wait::Pending : Wait::Done; },
            [&] { return Quoted(step.title) + " did not close within " + Seconds(step.timeoutMs); });
    }
    case Kind::Call:
        // Runs on the worker thread with the guard free, so the function may use this object's
        // log. No timeout applies to it.
        action.call();
        Note("called " + Utf8(action.text) + " at " + Quoted(step.title));
        return true;
    case Kind::WaitClosed:
        return WaitFor(
            GetTickCount() + step.timeoutMs, [&] { return IsAlive(window) ? Wait::Pending : Wait::Done; },
            [&] { return Quoted(step.title) + " did not close within " + Seconds(step.timeoutMs); });
    }
    return false;
}

// After the last step: any further window is unexpected; after a failure,
// every open window is ended; once Finish has been called, waits for the
// windows to close.
void ScriptedUser::Monitor()
{
    bool closeDeadlineSet = false;
    DWORD closeDeadline = 0;
    for (;;) {
        Settle();
        EnterCriticalSection(&guard);
        if (!failed) {
            if (const Seen* stray = Untaken())
                Fail("unexpected dialog " + Quoted(stray->title) + " opened after the last step");
        }
        // The time for closing starts here, when the steps are over and Finish has been called,
        // and is set once.
        if (closing && !closeDeadlineSet) {
            closeDeadline = GetTickCount() + finishTimeoutMs;
            closeDeadlineSet = true;
        }
        const bool done = closing && AllClosed();
        // Read under the guard for use after it. It includes a failure noted a few lines above, so
        // clean-up starts in the same round.
        const bool ending = failed;
        LeaveCriticalSection(&guard);
        if (done)
            return;
        if (ending)
            EndNewestWindow();
        if (closeDeadlineSet && Remaining(closeDeadline) == 0) {
            EnterCriticalSection(&guard);
            // The first time the deadline passes, windows still open are the failure, and they get
            // another DEFAULT_TIMEOUT_MS to be ended. If the script had failed before, or that
            // extra time has run out, the worker gives up.
            const bool firstFailure = !failed;
            if (firstFailure)
                Fail("still open at the end of the script: " + SawList());
            LeaveCriticalSection(&guard);
            if (!firstFailure)
                return;  // windows that would not end: leave them
            closeDeadline = GetTickCount() + DEFAULT_TIMEOUT_MS;
            continue;
        }
        DWORD wait = INFINITE;
        if (ending)
            wait = CLEANUP_RETRY_MS;
        // The shorter limit wins: with 300 ms left to the deadline, a clean-up round waits 300 ms
        // and not 500.
        if (closeDeadlineSet)
            wait = std::min(wait, Remaining(closeDeadline));
        WaitForSingleObject(changed, wait);
    }
}

// Ends the newest open window: the ones below it are disabled until it goes.
void ScriptedUser::EndNewestWindow()
{
    HWND window = nullptr;
    bool askClose = false;
    bool askCancel = false;
    std::wstring title;
    EnterCriticalSection(&guard);
    // Handles one window a call. Cancel is asked first and WM_CLOSE in a later round if the window
    // is still open, each just once. When neither is due, the loop still stops at this window,
    // because those beneath it have to wait.
    for (auto s = seen.rbegin(); s != seen.rend(); ++s) {
        if (!s->alive)
            continue;
        window = s->window;
        title = s->title;
        if (s->cancelAskedAt == 0) {
            // Setting the lowest bit keeps a tick count of 0 from reading as "not yet asked", at
            // the cost of at most one millisecond.
            s->cancelAskedAt = GetTickCount() | 1;
            askCancel = true;
        } else if (!s->closeAsked && GetTickCount() - s->cancelAskedAt >= CLOSE_AFTER_MS) {
            s->closeAsked = true;
            askClose = true;
        }
        break;
    }
    LeaveCriticalSection(&guard);
    if (askCancel) {
        // A property sheet has a message of its own for pressing its buttons, while other dialogs
        // get the Cancel command. Both are posted, so a window that hangs cannot hold the worker.
        if (IsSheet(window))
            PostMessageW(window, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        else
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        Note("ending " + Quoted(title) + " (cancel)");
    } else if (askClose) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        Note("ending " + Quoted(title) + " (close)");
    }
}

void ScriptedUser::Note(const std::string& line)
{
    EnterCriticalSection(&guard);
    log.push_back(line);
    LeaveCriticalSection(&guard);
}

// May be called with or without the guard, since a critical section can be entered again by the
// thread that holds it. The flag is never reset here, and the signal makes a waiting worker notice
// it.
void ScriptedUser::Fail(const std::string& line)
{
    EnterCriticalSection(&guard);
    failed = true;
    log.push_back("FAILED: " + line);
    LeaveCriticalSection(&guard);
    Signal();
}

// Reads the record without locking, so the caller holds the guard, as for AllClosed and IsAlive.
std::string ScriptedUser::SawList() const
{
    std::string text;
    for (const Seen& s : seen)
        text += (text.empty() ? "" : ", ") + Quoted(s.title) + (s.alive ? " (open)" : " (closed)");
    return text.empty() ? "nothing" : text;
}

bool ScriptedUser::AllClosed() const
{
    return std::none_of(seen.begin(), seen.end(), [](const Seen& s) { return s.alive; });
}

// A handle alone is not enough, because a closed window's entry remains. It must belong to an
// entry still marked open.
bool ScriptedUser::IsAlive(HWND window) const
{
    return std::any_of(seen.begin(), seen.end(), [window](const Seen& s) { return s.window == window && s.alive; });
}

void ScriptedUser::Signal()
{
    // The event resets itself when it wakes the worker and stays set if nobody is waiting, so a
    // signal sent before the wait is not lost. Several signals may merge into one, which is why
    // the worker examines the whole state after each wake.
    SetEvent(changed);
}
