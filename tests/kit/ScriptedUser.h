#pragma once
#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

// A scripted user for tests that show dialogs, message boxes and property
// sheets: it watches the windows of one thread open (a WH_CBT hook, at
// HCBT_ACTIVATE) and answers them in order, like a person at the screen.
//
//     ScriptedUser user;                       // hooks the current thread
//     user.Expect("Clean Print Cartridges").Press(IDC_CLEAN);
//     user.Expect("Clean Print Cartridges").CheckText(IDC_DONE, "&Done ").Press(IDC_PRIME);
//     int result = page->RunCleanTask(owner);  // the modal flow runs here
//     EXPECT_TRUE(user.Finish()) << user.Log();
//
// With the host on a second thread (see UiThread in TestHost.h):
//
//     UiThread ui([&] { host.Run(); });        // not started yet
//     ScriptedUser user(ui.Id());
//     user.Expect(host.SheetCaption()).PressOnPage(IDC_CLEAN_BUTTON);
//     user.Expect("Clean Print Cartridges").Esc();
//     user.BackTo(host.SheetCaption()).CloseSheet();
//     ui.Start();
//     EXPECT_TRUE(user.Finish()) << user.Log();
//     EXPECT_TRUE(ui.Join());
//
// How it behaves:
// - Declare the whole script before the code under test opens its first
//   window. The steps run on a thread of the user's own, one after the other.
// - Expect(title) takes the next window, in the order the windows opened, that
//   no earlier step took; a window is a dialog of class #32770 (task dialogs,
//   message boxes, property sheets). If the next window has another title, or
//   none opens within the step's time, the step fails: "expected dialog 'X'
//   within 30 s; saw: ...". Again and BackTo return to a window taken before,
//   for example to click the page again while its task dialog is open:
//       user.Expect(sheet).PressOnPage(IDC_CLEAN_BUTTON);
//       user.Expect("Clean Print Cartridges");
//       user.Again(sheet).PressOnPage(IDC_CLEAN_BUTTON);  // reaches the busy page
//       user.Again("Clean Print Cartridges").Press(IDCANCEL);
//       user.BackTo(sheet).CloseSheet();
// - A window counts as open once its thread has answered a message after the
//   activation (a property sheet sets its title late); its title is read then.
// - The actions of a step act on its window in the order declared. Buttons
//   and radio buttons are pressed with a posted BM_CLICK (never sent: a button
//   that opens a modal loop would block the user); the control must exist and
//   be enabled and visible itself (its dialog may be disabled under a modal
//   dialog, so that a test can deliver a click the way a message pump would).
//   Texts are read with WM_GETTEXT; a message box's text is control 0xFFFF.
// - A window that opens after the last step is unexpected and fails the
//   script. Finish also fails when a window the script saw is still open at
//   its end.
// - On any failure the user stops following the script and ends every open
//   window, newest first (IDCANCEL for dialogs, Cancel for sheets), including
//   windows that open later, so that the code under test returns.
// - Called on the hooked thread itself (the flow ran right there and has
//   returned), Finish fails the steps still waiting at once, since nothing can
//   open any more.
// - There is no sleeping: the user waits on an event that the hook signals,
//   with a time limit per step.
class ScriptedUser {
public:
    // A step's time is a safety net for a hang, never waited for when the
    // step passes: it leaves room for a machine loaded with other test runs
    // or emulating another processor, where a step may take seconds.
    static constexpr DWORD DEFAULT_TIMEOUT_MS = 30000;

    // A title, a caption or a control text: UTF-8 or UTF-16.
    struct Text {
        Text(const char* utf8);
        Text(const std::string& utf8);
        Text(const wchar_t* text) : value(text) {}
        Text(const std::wstring& text) : value(text) {}
        std::wstring value;
    };

    class Step;

    explicit ScriptedUser(DWORD threadId = GetCurrentThreadId());
    // Finishes the script if the test did not; a failure then fails the test.
    ~ScriptedUser();
    ScriptedUser(const ScriptedUser&) = delete;
    ScriptedUser& operator=(const ScriptedUser&) = delete;

    // The next window to open must have this title.
    Step& Expect(const Text& title, DWORD timeoutMs = DEFAULT_TIMEOUT_MS);
    // A window an earlier step took and that is still open (the newest of that
    // title), as it is now: for acting on a sheet while a dialog is on top.
    Step& Again(const Text& title);
    // The same window once every window that opened after it has closed:
    // back at the sheet when the task is over.
    Step& BackTo(const Text& title, DWORD timeoutMs = DEFAULT_TIMEOUT_MS);
    // A message box: caption, text (control 0xFFFF), and from a MessageBox
    // style the buttons (MB_OK, MB_OKCANCEL, ...) and the icon (MB_ICONEXCLAMATION, ...
    // or none) it must show. Answer it with Press(IDOK) or the like.
    Step& ExpectMessageBox(const Text& caption, const Text& text, UINT style, DWORD timeoutMs = DEFAULT_TIMEOUT_MS);

    // Waits for the remaining steps, then (timeoutMs) for every window the
    // script saw to close; unhooks. True when every step passed and nothing
    // unexpected opened. Only the first call does anything.
    bool Finish(DWORD timeoutMs = DEFAULT_TIMEOUT_MS);

    // Everything the user saw and did, one line each, failures included.
    std::string Log() const;
    // The titles of the windows that opened, in order.
    std::vector<std::wstring> Opened() const;

    class Step {
    public:
        // Clicks button, radio button or check box `id` (posted BM_CLICK).
        Step& Press(int id);
        // The same on the current page of a property sheet.
        Step& PressOnPage(int id);
        // Posts WM_COMMAND (id, BN_CLICKED) to the dialog itself, for commands
        // without a control.
        Step& Command(int id);
        // The Escape key: the dialog manager turns it into IDCANCEL.
        Step& Esc();
        // The text of control `id` must be `expected`.
        Step& CheckText(int id, const Text& expected);
        // The same on the current page of a property sheet.
        Step& CheckPageText(int id, const Text& expected);
        // Radio button or check box `id` must be checked or not.
        Step& CheckChecked(int id, bool checked);
        // Stores the text of control `id` in *text (valid after Finish).
        Step& ReadText(int id, std::wstring* text);
        // Closes a property sheet with OK (PSM_PRESSBUTTON, PSBTN_OK) once every
        // window opened after it has closed; the step ends when the sheet is gone.
        Step& CloseSheet();
        // Waits until the window has closed.
        Step& WaitClosed();
        // Runs `action` on the user's thread at this point of the script, for
        // what a test does from outside the dialogs while this one is open (a
        // host ending the page from another thread, a handshake with a second
        // user). `what` names it in the log.
        Step& Call(const char* what, std::function<void()> action);

    private:
        friend class ScriptedUser;
        enum class Kind {
            Press,
            PressOnPage,
            Command,
            Esc,
            CheckText,
            CheckPageText,
            CheckChecked,
            ReadText,
            CheckButtons,
            CheckIcon,
            CloseSheet,
            WaitClosed,
            Call
        };
        struct Action {
            Kind kind;
            int id;
            std::wstring text;
            UINT style;  // CheckChecked: 1 or 0; CheckButtons, CheckIcon: MessageBox style bits
            std::wstring* out;
            std::function<void()> call = {};
        };

        enum class Mode { New, Again, BackTo };

        Step(ScriptedUser* user, Mode mode, std::wstring title, DWORD timeoutMs);
        Step& Add(const Action& action);

        ScriptedUser* user;
        Mode mode;
        std::wstring title;
        DWORD timeoutMs;
        std::vector<Action> actions;  // under the user's guard
        bool done;                    // the worker has run every action
    };

private:
    struct Seen;
    struct Hook;
    friend class Step;

    // What a wait's check answers: keep waiting, done, or failed (it said why).
    enum class Wait { Pending, Done, Failed };

    Step& AddStep(Step::Mode mode, const Text& title, DWORD timeoutMs);
    static DWORD WINAPI WorkerMain(void* self);
    void Work();
    bool RunStep(Step& step);
    bool RunAction(const Step& step, HWND window, const Step::Action& action);
    bool Press(const Step& step, HWND dialog, int id, const char* where);
    bool CheckText(const Step& step, HWND dialog, int id, const std::wstring& expected, const char* where);
    Wait FindWindowFor(const Step& step, HWND* window);
    Wait OnTop(HWND window, const std::wstring& title);
    bool WaitFor(DWORD deadline, const std::function<Wait()>& check, const std::function<std::string()>& timedOut);
    void Monitor();
    void EndNewestWindow();

    void OnActivate(HWND window);
    void OnDestroy(HWND window);

    void Note(const std::string& line);
    void Fail(const std::string& line);
    std::string SawList() const;
    bool AllClosed() const;
    bool IsAlive(HWND window) const;
    const Seen* Untaken() const;
    void Settle();
    void Signal();

    DWORD threadId;
    HHOOK hook;
    HANDLE changed;
    HANDLE worker;
    mutable CRITICAL_SECTION guard;

    // Under guard:
    std::deque<Step> steps;
    std::vector<Seen> seen;
    std::vector<std::string> log;
    bool closing;      // Finish was called
    bool nothingMore;  // Finish was called on the hooked thread
    bool failed;
    bool finished;
    bool ok;
    DWORD finishTimeoutMs;
};
