/*
 * Carries the demo from an output folder to a finished record and an exit status. RunDemo prepares
 * the folders, the record and the printer's values, loads the host, and puts the import patch, the
 * message hook and the script in place before it starts the user interface thread. It then waits
 * for the script and the thread and writes down what the helpers saw. Status 2 means that the
 * preparation failed, 3 that the run was started but did not succeed.
 */
#include "DemoRun.h"

#include <cstdint>
#include <string>

#include "DemoScript.h"
#include "DialogNames.h"
#include "DocumentNames.h"
#include "Photographer.h"
#include "PrinterValues.h"
#include "ProgramOutput.h"
#include "RunRecord.h"
#include "ScriptedUser.h"
#include "ServicesHost.h"
#include "TestHost.h"
#include "support/AlignmentValues.h"

namespace {

// Both tasks, with the rendering of two pages, fit well within this.
constexpr DWORD SCRIPT_MS = 120000;
// Counted from the end of the wait for the script, not from the start of the run.
constexpr DWORD SHEET_CLOSE_MS = 30000;

#if defined(__aarch64__)
// Tested before _WIN64, which an ARM64 build for Windows defines as well.
const wchar_t ARCHITECTURE[] = L"arm64";
#elif defined(_WIN64)
const wchar_t ARCHITECTURE[] = L"x64";
#else
const wchar_t ARCHITECTURE[] = L"x86";
#endif

const wchar_t Y_ALIGNMENT[] = L"Y Alignment";
// The reference renderer keeps the correction it applies here (its data DLL
// names the value); a demo starts from a printer that was never aligned.
const wchar_t RENDERER_ALIGNMENT[] = L"RefScp Alignment";

void Say(const std::wstring& line)
{
    WriteOutput(L"demo: " + line + L"\n");
}

// Replaces an earlier file and writes the bytes as they are; a short write counts as a failure.
bool SaveText(const std::wstring& path, const std::string& text)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
    CloseHandle(file);
    return ok;
}

// Makes one level only, so RunDemo makes the output folder before the photo folder inside it.
bool MakeFolder(const std::wstring& path)
{
    return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// Forgets the alignment of an earlier run, so that every demo prints the
// same: the renderer applies no correction, and "Y Alignment" holds the
// marker of an unchosen set A, which no choice can store.
bool StartUnaligned(const std::wstring& printer)
{
    const PrinterValues values(printer);
    const BYTE noCorrection[4] = {};
    // Stops at the first step that fails, so the second value is left alone when the first cannot
    // be written.
    return values.IsOpen() && values.WriteDword(Y_ALIGNMENT, static_cast<DWORD>(ALIGN_NONE_A)) &&
           values.WriteBytes(RENDERER_ALIGNMENT, noCorrection, sizeof(noCorrection));
}

}  // namespace

int RunDemo(const DemoOptions& options)
{
    const std::wstring photoFolder = options.folder + L"\\dialogs";
    if (!MakeFolder(options.folder) || !MakeFolder(photoFolder)) {
        Say(L"cannot make the folder " + photoFolder);
        return 2;
    }
    RunRecord record(options.folder + L"\\run.txt");
    if (!record.IsOpen()) {
        Say(L"cannot write " + options.folder + L"\\run.txt");
        return 2;
    }
    for (const PatternChoice& choice : options.choices)
        record.Add(
            {L"choice", std::wstring(1, choice.set), std::to_wstring(choice.pattern), std::to_wstring(choice.Value())});

    // The module loads into this process, so it is of this program's architecture.
    record.Add({L"architecture", ARCHITECTURE});
    const ServicesHostOptions hostOptions = TestHostOptions();
    record.Add({L"printer", hostOptions.printerName});
    if (!StartUnaligned(hostOptions.printerName)) {
        Say(L"cannot clear the stored alignment of \"" + hostOptions.printerName + L"\" (error " +
            std::to_wstring(GetLastError()) + L")");
        return 2;
    }

    // Declared before documents and so destroyed after it: the import patch is taken out while the
    // host still exists.
    ServicesHost host(hostOptions);
    if (!host.Load()) {
        Say(host.Problem());
        return 2;
    }
    const DocumentNames documents(host.Module(), DEMO_JOBS);
    if (!documents.Watching()) {
        Say(L"services.dll does not import StartDocPrinterW from winspool.drv");
        return 2;
    }

    // Written on the user interface thread, so it is read below only when Join has reported that
    // thread's end.
    int hostStatus = -1;
    UiThread ui([&host, &hostStatus] { hostStatus = host.Run(); });
    // The hook needs only the thread's id. Setting it before ui.Start() lets it see the first
    // click.
    const Photographer photographer(ui.Id(), photoFolder, &DialogPhotoName);
    if (!photographer.Hooked()) {
        Say(L"cannot watch the user interface thread (error " + std::to_wstring(GetLastError()) + L")");
        return 2;
    }
    ScriptedUser user(ui.Id());
    WriteDemoScript(user, host.SheetCaption(), options);

    std::wstring chosen;
    for (const PatternChoice& choice : options.choices)
        chosen += (chosen.empty() ? L"" : L", ") + choice.Label();
    Say(L"opening the Services page of \"" + hostOptions.printerName + L"\"; the scripted user aligns (" + chosen +
        L"), then cleans and primes");
    ui.Start();
    // The two limits are used one after the other, 150 seconds in all.
    const bool scripted = user.Finish(SCRIPT_MS);
    const bool ended = ui.Join(SHEET_CLOSE_MS);
    // Saved after a failure too, because the message below sends the reader to this log.
    SaveText(options.folder + L"\\scripted-user.log", user.Log());
    Say(std::wstring(L"the scripted user ") +
        (scripted ? L"went through every step" : L"FAILED; see scripted-user.log"));

    // A failed script does not end the recording; the facts gathered up to then still go into
    // run.txt.
    record.Add({L"script", scripted ? L"ok" : L"failed"});
    for (const std::wstring& title : user.Opened())
        record.Add({L"opened", title});
    record.Add({L"host", ended ? std::to_wstring(hostStatus) : L"running"});
    for (const Photographer::Photo& photo : photographer.Photos())
        record.Add({L"photo", L"dialogs/" + photo.name + L".bmp", photo.title, photo.problem});
    for (const std::wstring& name : documents.Names())
        record.Add({L"document", name});

    // Read after the run: ALIGN_NONE_A here means that StartUnaligned's marker was not replaced.
    const PrinterValues values(hostOptions.printerName);
    DWORD stored = 0;
    const DWORD status = values.IsOpen() ? values.ReadDword(Y_ALIGNMENT, &stored) : GetLastError();
    // The cast keeps the sign: a stored -12 is recorded as -12, not as 4294967284.
    if (status == ERROR_SUCCESS)
        record.Add({L"y-alignment", std::to_wstring(static_cast<int32_t>(stored))});
    else
        record.Add({L"y-alignment", L"", L"error " + std::to_wstring(status)});

    // Photo problems and an unreadable alignment go into the record but do not change the status.
    return scripted && ended && hostStatus == 0 ? 0 : 3;
}
