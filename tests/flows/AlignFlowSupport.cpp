/*
 * Diverts the test program's own calls to StartDocPrinterW, DialogBoxIndirectParamW and
 * MessageBoxW, and reads printer data and job bytes back for the tests to check. The replacement
 * functions are static, so they reach the object in charge through file-level pointers that its
 * constructor sets and its destructor clears; one object of each class can be in effect at a time.
 * On the job side, JobCommands splits the bytes into packets and names the commands, and the
 * helpers after it filter or join that list.
 */
#include "AlignFlowSupport.h"

#include <winspool.h>

#include <map>

#include "WineQuirk.h"

namespace {

// Null means that no DocumentNames is alive, and Record then only forwards. A second object would
// take this pointer over, and the end of either would stop the recording for both.
DocumentNames* recording = nullptr;
decltype(&StartDocPrinterW) realStartDoc = nullptr;
ForcedStepResult* forcing = nullptr;
decltype(&DialogBoxIndirectParamW) realDialog = nullptr;
decltype(&MessageBoxW) realBox = nullptr;

std::string CommandName(unsigned code)
{
    static const std::map<unsigned, std::string> names = {
        {0x0101, "JOB_START"}, {0x0102, "JOB_END"},   {0x0110, "PAGE_SETUP"}, {0x0111, "PLANE_FORMATS"},
        {0x0112, "END_PAGE"},  {0x0120, "RASTER"},    {0x0121, "SKIP"},       {0x0122, "BLOCK"},
        {0x0123, "REPEAT"},    {0x0140, "ALIGNMENT"}, {0x0141, "PROGRESS"},   {0x0182, "SERVICE"},
    };
    const auto found = names.find(code);
    // An unlisted code is kept in decimal, so 0x0103 becomes "CODE 259" rather than vanishing from
    // the list.
    return found != names.end() ? found->second : "CODE " + std::to_string(code);
}

}  // namespace

DocumentNames::DocumentNames()
    : patch(GetModuleHandleW(nullptr), "winspool.drv", "StartDocPrinterW", reinterpret_cast<void*>(&Record))
{
    // Record forwards through this pointer, so it has to be set before the first job starts.
    realStartDoc = patch.Original<decltype(&StartDocPrinterW)>();
    recording = this;
}

DocumentNames::~DocumentNames()
{
    // Cleared before the members go: names is destroyed ahead of patch, and a call arriving in
    // between must not append to it.
    recording = nullptr;
}

DWORD WINAPI DocumentNames::Record(HANDLE printer, DWORD level, LPBYTE info)
{
    // DOC_INFO_1W is the layout of level 1 only; calls of other levels are forwarded without being
    // recorded. The name is taken before the spooler answers, so a start that fails is listed too.
    if (recording && level == 1 && info) {
        const auto* document = reinterpret_cast<const DOC_INFO_1W*>(info);
        recording->names.push_back(document->pDocName ? document->pDocName : L"(null)");
    }
    return realStartDoc(printer, level, info);
}

ForcedStepResult::ForcedStepResult(int step, int result)
    : step(step),
      result(result),
      dialogPatch(GetModuleHandleW(nullptr), "user32.dll", "DialogBoxIndirectParamW", reinterpret_cast<void*>(&Dialog)),
      boxPatch(GetModuleHandleW(nullptr), "user32.dll", "MessageBoxW", reinterpret_cast<void*>(&Box))
{
    realDialog = dialogPatch.Original<decltype(realDialog)>();
    realBox = boxPatch.Original<decltype(realBox)>();
    forcing = this;
}

ForcedStepResult::~ForcedStepResult()
{
    forcing = nullptr;
}

INT_PTR WINAPI ForcedStepResult::Dialog(HINSTANCE instance, LPCDLGTEMPLATEW dialog, HWND owner, DLGPROC procedure,
                                        LPARAM parameter)
{
    // Forced() counts as it compares, so it must run exactly once per diverted call. With step 2,
    // the first call raises the count to 1 and is shown, the second returns result, and the third
    // is shown again. A step of 0 forces nothing and merely counts.
    if (forcing && forcing->Forced())
        return forcing->result;
    return realDialog(instance, dialog, owner, procedure, parameter);
}

int WINAPI ForcedStepResult::Box(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style)
{
    // Shares its counter with Dialog, so a message box that follows one task dialog is step 2.
    if (forcing && forcing->Forced())
        return forcing->result;
    return realBox(owner, text, caption, style);
}

bool TakeQuit()
{
    MSG message;
    // The range WM_QUIT to WM_QUIT leaves other posted messages in the queue, and PM_REMOVE keeps
    // the quit from ending the next modal loop on this thread.
    return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

HWND CreateOwnerWindow()
{
    // STATIC is a system class, so nothing has to be registered first; without WS_VISIBLE the
    // window stays hidden.
    return CreateWindowExW(0, L"STATIC", L"Services page", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                           nullptr);
}

bool ResetAlignmentData(const std::wstring& printer)
{
    HANDLE handle = nullptr;
    // SetPrinterDataW needs a handle opened with administer access; the default access would not
    // be enough.
    PRINTER_DEFAULTSW access = {nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
    if (!OpenPrinterW(const_cast<wchar_t*>(printer.c_str()), &handle, &access))
        return false;
    DWORD untouched = Y_ALIGNMENT_UNTOUCHED;
    const DWORD stored = SetPrinterDataW(handle, const_cast<wchar_t*>(L"Y Alignment"), REG_DWORD,
                                         reinterpret_cast<BYTE*>(&untouched), sizeof(untouched));
    // A record of zeros means no correction.
    WineQuirk("Wine 8.0 (Debian 12, 32-bit prefix): DeletePrinterDataW is not implemented, the process dies "
              "calling it; the renderer's record is overwritten instead");
    BYTE none[4] = {};
    const DWORD cleared =
        SetPrinterDataW(handle, const_cast<wchar_t*>(L"RefScp Alignment"), REG_BINARY, none, sizeof(none));
    // Both writes are attempted even if the first fails, and the handle is closed before either
    // result is judged.
    ClosePrinter(handle);
    return stored == ERROR_SUCCESS && cleared == ERROR_SUCCESS;
}

std::vector<uint8_t> PrinterDataBytes(const std::wstring& printer, const wchar_t* value, DWORD* type)
{
    // Room for 64 bytes. A longer value makes GetPrinterDataW fail, and the caller then gets no
    // bytes instead of a truncated value. If the printer cannot be opened, *type is left as it
    // was.
    std::vector<uint8_t> bytes(64);
    HANDLE handle = nullptr;
    if (!OpenPrinterW(const_cast<wchar_t*>(printer.c_str()), &handle, nullptr))
        return {};
    DWORD size = 0;
    // On failure size may hold the length that would have been needed; setting it to 0 keeps the
    // resize below from returning bytes that were never read.
    if (GetPrinterDataW(handle, const_cast<wchar_t*>(value), type, bytes.data(), static_cast<DWORD>(bytes.size()),
                        &size) != ERROR_SUCCESS)
        size = 0;
    ClosePrinter(handle);
    bytes.resize(size);
    return bytes;
}

std::vector<std::string> JobCommands(const std::vector<uint8_t>& job)
{
    std::vector<std::string> commands;
    size_t at = 0;
    while (at < job.size()) {
        // A packet is 0x24, a kind of 0 or 1, a big-endian 16-bit length, then the payload. For 24
        // 01 00 08 01 40 00 00 24 E8 00 00 the length is 8, the code is 0x0140, the text is
        // "ALIGNMENT 36 -24 0", and the next packet starts at offset 12.
        if (at + 4 > job.size() || job[at] != 0x24 || job[at + 1] > 1) {
            commands.push_back("BAD " + std::to_string(at));
            break;
        }
        const size_t length = (job[at + 2] << 8) | job[at + 3];
        const uint8_t* payload = job.data() + at + 4;
        // A payload that runs past the end is reported at its packet's first byte, not where the
        // data stops; commands already read stay in the list.
        if (at + 4 + length > job.size()) {
            commands.push_back("BAD " + std::to_string(at));
            break;
        }
        // Packets of kind 0, and those of kind 1 with fewer than 4 payload bytes, are stepped over
        // without an entry.
        if (job[at + 1] == 1 && length >= 4) {
            std::string text = CommandName((payload[0] << 8) | payload[1]);
            // Only an 8-byte payload has its values appended, from bytes 4 to 6; with another
            // length the entry is the bare name.
            if (text == "ALIGNMENT" && length == 8) {
                for (int i = 4; i < 7; ++i)
                    text += " " + std::to_string(static_cast<int8_t>(payload[i]));
            }
            commands.push_back(text);
        }
        // The header alone moves the offset by 4, so an empty payload cannot stall the loop.
        at += 4 + length;
    }
    return commands;
}

std::vector<std::string> AlignmentCommands(const std::vector<uint8_t>& job)
{
    std::vector<std::string> found;
    for (const std::string& command : JobCommands(job)) {
        // Compares the first 9 characters only, because the values follow the name.
        if (command.compare(0, 9, "ALIGNMENT") == 0)
            found.push_back(command);
    }
    return found;
}

bool HasPage(const std::vector<uint8_t>& job)
{
    bool open = false;
    for (const std::string& command : JobCommands(job)) {
        // An END_PAGE ahead of the first PAGE_SETUP does not count, and neither does a page left
        // open at the end of the job.
        if (command == "PAGE_SETUP")
            open = true;
        else if (command == "END_PAGE" && open)
            return true;
    }
    return false;
}

std::string CommandText(const std::vector<uint8_t>& job)
{
    std::string text;
    // The page's drawing commands would drown the structure.
    for (const std::string& command : JobCommands(job)) {
        // "BAD" and "CODE" entries pass this filter, so a malformed or unfamiliar job shows up in
        // the failure message.
        if (command != "RASTER" && command != "SKIP" && command != "REPEAT" && command != "BLOCK" &&
            command != "PROGRESS")
            text += (text.empty() ? "" : "; ") + command;
    }
    return text;
}
