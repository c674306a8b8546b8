// CServicesPage member (page/ServicesPage.h): ShowFailureMessage, telling the user why a task failed.
#include "page/ServicesPage.h"

#include <string>

#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "support/Trace.h"

namespace {

constexpr int TEXT_CHARS = 512;

// A string of the module's own table: the failure texts must not depend on
// the driver's resource DLL, which may be the very thing that is broken.
std::wstring ModuleString(HINSTANCE instance, UINT id)
{
    wchar_t text[TEXT_CHARS];
    const int count = LoadStringW(instance, id, text, TEXT_CHARS);
    return std::wstring(text, count > 0 ? static_cast<size_t>(count) : 0);
}

// The text with %1 replaced by insert.
std::wstring WithInsert(const std::wstring& text, const wchar_t* insert)
{
    if (text.empty())
        return text;
    DWORD_PTR arguments[1] = {reinterpret_cast<DWORD_PTR>(insert ? insert : L"")};
    wchar_t* formatted = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_ARGUMENT_ARRAY, text.c_str(), 0, 0,
        reinterpret_cast<wchar_t*>(&formatted), 0, reinterpret_cast<va_list*>(arguments));
    std::wstring result = length && formatted ? std::wstring(formatted, length) : text;
    if (formatted)
        LocalFree(formatted);
    return result;
}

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
        std::wstring text = ModuleString(instance, taskTextId);
        const std::wstring reason = WithInsert(ModuleString(instance, ReasonText(failure.kind)), failure.detail);
        if (!reason.empty())
            text += (text.empty() ? L"" : L"\n\n") + reason;
        const std::wstring system =
            failure.kind == FailureKind::PrinterBusy ? std::wstring() : SystemText(failure.code);
        if (!system.empty())
            text += L"\n\n" + WithInsert(ModuleString(instance, IDS_SYSTEM_SAYS), system.c_str());

        // Titled like the task's own message boxes, whatever resource DLL the driver has.
        wchar_t caption[256] = {};
        if (!resources || resources->LoadResString(IDS_CAPTION, caption, 255) <= 0)
            lstrcpynW(caption, ModuleString(instance, IDS_OWN_CAPTION).c_str(), 256);
        const UINT icon = failure.kind == FailureKind::PrinterBusy ? MB_ICONEXCLAMATION : MB_ICONERROR;
        const int answer = MessageBoxW(owner, text.c_str(), caption, MB_OK | icon);
        if (answer == 0)
            Trace(L"the failure message cannot be shown: error %lu", GetLastError());
        return answer;
    } catch (...) {
        return 0;
    }
}
