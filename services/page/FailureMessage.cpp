// CServicesPage member (page/ServicesPage.h): ShowFailureMessage, telling the user why a task failed.
#include "page/ServicesPage.h"

#include <string>

#include "tasks/FailureReason.h"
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
        FailureReason why = ReasonFor(failure.kind, failure.code);
        // The system's words for the code, with their inserts filled with
        // what the failure concerned (or removed when it concerned nothing).
        std::wstring system;
        if (why.system != SystemWords::LeftOut) {
            const std::wstring said = FillInserts(SystemText(failure.code), detail, 1);
            const wchar_t* inserts[] = {said.c_str()};
            if (!said.empty())
                system = FillInserts(OwnText(IDS_SYSTEM_SAYS), inserts, 1);
        }
        // A code the system has no words for leaves the cause unknown.
        if (system.empty() && why.system == SystemWords::BeforeReason)
            why = {IDS_WHY_UNKNOWN, SystemWords::LeftOut};
        std::wstring text = OwnText(taskTextId);
        const auto add = [&text](const std::wstring& part) {
            if (!part.empty())
                text += (text.empty() ? L"" : L"\n\n") + part;
        };
        if (why.system == SystemWords::BeforeReason)
            add(system);
        add(FillInserts(OwnText(why.text), detail, 1));
        if (why.system == SystemWords::AfterReason)
            add(system);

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
