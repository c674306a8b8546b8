// CServicesPage member (page/ServicesPage.h): ShowFailureMessage, telling the user why a task failed.
#include "page/ServicesPage.h"

#include <string>

#include "tasks/ModuleText.h"
#include "resources/ResourceIds.h"
#include "support/Trace.h"

namespace {

constexpr int TEXT_CHARS = 512;

// The system's own words for an error code, without the line break it ends with.
std::wstring SystemText(DWORD code)
{
    if (code == ERROR_SUCCESS)
        return std::wstring();
    wchar_t text[TEXT_CHARS];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                  TEXT_CHARS, nullptr);
    while (length > 0 && (text[length - 1] == L'\n' || text[length - 1] == L'\r' || text[length - 1] == L' '))
        --length;
    return std::wstring(text, length);
}

// Where the system's text would tell the user nothing (a handle or a
// parameter the spooler or the module refused), the module's own sentence
// stands alone; the trace has the code.
bool SaysNothingMore(const JobFailure& failure)
{
    return failure.kind == FailureKind::PrinterBusy || failure.code == ERROR_INVALID_HANDLE ||
           failure.code == ERROR_INVALID_PARAMETER;
}

UINT ReasonText(FailureKind kind)
{
    switch (kind) {
    case FailureKind::PrinterUnreachable:
        return IDS_WHY_UNREACHABLE;
    case FailureKind::JobRefused:
        return IDS_WHY_REFUSED;
    case FailureKind::RendererMissing:
        return IDS_WHY_RENDERER;
    case FailureKind::ResourcesIncomplete:
        return IDS_WHY_RESOURCES;
    case FailureKind::OutOfMemory:
        return IDS_WHY_MEMORY;
    case FailureKind::PrinterBusy:
        return IDS_WHY_BUSY;
    case FailureKind::EmptyJob:
        return IDS_WHY_NOTHING_RENDERED;
    default:
        return IDS_WHY_UNKNOWN;
    }
}

const wchar_t* KindName(FailureKind kind)
{
    switch (kind) {
    case FailureKind::PrinterUnreachable:
        return L"printer unreachable";
    case FailureKind::JobRefused:
        return L"job refused";
    case FailureKind::RendererMissing:
        return L"renderer missing";
    case FailureKind::ResourcesIncomplete:
        return L"resources incomplete";
    case FailureKind::OutOfMemory:
        return L"out of memory";
    case FailureKind::PrinterBusy:
        return L"printer busy";
    case FailureKind::EmptyJob:
        return L"empty job";
    default:
        return L"no reason recorded";
    }
}

}  // namespace

int CServicesPage::ShowFailureMessage(HWND owner, UINT taskTextId, DWORD lastError)
{
    try {
        JobFailure failure = lastFailure;
        // A step that failed without saying why leaves its code as the last error.
        if (!failure.Failed()) {
            failure.kind = lastError == ERROR_NOT_ENOUGH_MEMORY ? FailureKind::OutOfMemory : FailureKind::None;
            failure.code = lastError;
        }

        Trace(L"task failed, the user is told: %ls, error %lu, about \"%ls\"", KindName(failure.kind), failure.code,
              failure.detail);
        const wchar_t* detail[] = {failure.detail};
        std::wstring text = OwnText(taskTextId);
        const std::wstring reason = FillInserts(OwnText(ReasonText(failure.kind)), detail, 1);
        if (!reason.empty())
            text += (text.empty() ? L"" : L"\n\n") + reason;
        // The system's words for the code, with their inserts filled with
        // what the failure concerned (or removed when it concerned nothing).
        const std::wstring system =
            SaysNothingMore(failure) ? std::wstring() : FillInserts(SystemText(failure.code), detail, 1);
        if (!system.empty()) {
            const wchar_t* said[] = {system.c_str()};
            text += L"\n\n" + FillInserts(OwnText(IDS_SYSTEM_SAYS), said, 1);
        }

        const std::wstring caption = TaskCaption();
        const UINT icon = failure.kind == FailureKind::PrinterBusy ? MB_ICONEXCLAMATION : MB_ICONERROR;
        const int answer = MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | icon);
        if (answer == 0)
            Trace(L"the failure message cannot be shown: error %lu", GetLastError());
        return answer;
    } catch (...) {
        return 0;
    }
}
