#include "page/ServicesPage.h"

#include <cwchar>
#include <new>

#include "page/TaskParts.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "support/ExceptSetLastErr.h"
#include "support/Trace.h"

namespace {

// The default steps print canned streams: the pattern and check pages.
const TaskParts CANNED_ALIGN = {
    {IDD_ALIGN_INTRO, IDD_ALIGN_SELECT, IDD_ALIGN_RESULT}, {IDR_STREAM_ALIGNMENT, IDR_STREAM_ACCURACY}, {}, nullptr};

}  // namespace

const TaskParts CANNED_CLEAN_PARTS = {{IDD_CLEAN_INTRO, IDD_CLEAN_RESULT}, {IDR_STREAM_CLEAN}, {}, nullptr};

CServicesPage::CServicesPage(CResourceModule* hostResources, const HostPageParams* params,
                             IHostDriverSettings* hostSettings, HINSTANCE moduleInstance, DWORD prime, DWORD notice)
    : resources(nullptr),
      printerName(nullptr),
      busy(0),
      instance(moduleInstance),
      primeEnabled(prime),
      noticeEnabled(notice),
      nameLength(0),
      alignment(NothingChosen()),
      nameBlock(),
      host(nullptr),
      hostObject(0),
      alignParts(&CANNED_ALIGN),
      cleanParts(&CANNED_CLEAN_PARTS),
      printedBeforeFailure(0),
      driverTexts(DriverTexts::NotLookedAt)
{
    // Without usable resources the page stays empty; IsPageValid rejects it.
    if (!hostResources || IsBadReadPtr(hostResources, sizeof(CResourceModule)) || !hostResources->IsValid())
        return;
    CLastErrorOnFailure lastError;
    try {
        if (!params || IsBadReadPtr(params, sizeof(HostPageParams)) || !params->printerName ||
            IsBadReadPtr(params->printerName, sizeof(wchar_t)))
            RaiseLastError(ERROR_INVALID_PARAMETER);
        if (!params->hostObject)
            RaiseLastError(ERROR_INVALID_PARAMETER);
        hostObject = params->hostObject;
        if (!hostSettings)
            RaiseLastError(ERROR_INVALID_PARAMETER);
        host = hostSettings;
        host->vtbl->AddRef(host);

        resources = new (std::nothrow) CResourceModule(*hostResources);
        if (!resources)
            RaiseLastError(ERROR_NOT_ENOUGH_MEMORY);

        nameLength = static_cast<DWORD>(wcslen(params->printerName));
        if (nameBlock.Alloc((nameLength + 1) * sizeof(wchar_t), MB_ZEROINIT | MB_ALIGN4) != 0)
            RaiseLastError(ERROR_NOT_ENOUGH_MEMORY);
        printerName = static_cast<wchar_t*>(nameBlock.Lock());
        if (!printerName)
            RaiseLastError(ERROR_NOT_ENOUGH_MEMORY);
        wcscpy(printerName, params->printerName);
    } catch (...) {
        // The page completes as an invalid one; the last error keeps the cause.
        lastError.Caught();
        ReleaseCommonState();
        Trace(L"the page could not be made: error %lu", lastError.Code());
    }
}

CServicesPage::~CServicesPage()
{
    ReleaseCommonState();
}

// Runs after a failed construction and again at destruction: every field is
// cleared before its resource is let go, so the second run releases nothing.
void CServicesPage::ReleaseCommonState()
{
    try {
        if (printerName) {
            printerName = nullptr;
            nameBlock.Unlock();
        }
        CResourceModule* copy = resources;
        resources = nullptr;
        delete copy;
        busy = 0;
        nameLength = 0;
        IHostDriverSettings* settings = host;
        host = nullptr;
        hostObject = 0;
        if (settings)
            settings->vtbl->Release(settings);
    } catch (...) {
    }
}

void CServicesPage::NoteResourceFailure(int id, DWORD code)
{
    wchar_t text[16];
    swprintf(text, 16, L"%d", id);
    NoteFailure(FailureKind::ResourcesIncomplete, code, text);
    SetLastError(code);
}

int CServicesPage::IsPageValid()
{
    CLastErrorOnFailure lastError;
    try {
        if (!resources || !(resources->IsValid() & 1))
            return 0;
        if (!printerName || IsBadReadPtr(printerName, (nameLength + 1) * sizeof(wchar_t)) ||
            wcslen(printerName) != nameLength)
            return 0;
        if (!(nameBlock.IsValid() & 1))
            return 0;
        if (!host || !hostObject)
            return 0;
        return 1;
    } catch (...) {
        lastError.Caught();
        return 0;
    }
}

BOOL CServicesPage::PageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CLastErrorOnFailure lastError;
    try {
        switch (message) {
        case WM_HELP:
        case WM_CONTEXTMENU:
            return OnContextHelp(window, message, wParam, lParam);
        case WM_DESTROY:
        case WM_NOTIFY:
            return TRUE;
        case WM_INITDIALOG:
            if (!lParam)
                RaiseLastError(ERROR_INVALID_PARAMETER);
            return TRUE;
        case WM_COMMAND:
            break;
        default:
            return FALSE;
        }

        if (!IsPageValid())
            RaiseLastError(ERROR_INVALID_PARAMETER);
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        // A task pumps messages while it runs; a click that arrives meanwhile is ignored.
        if (busy != 0)
            return FALSE;
        InterlockedIncrement(&busy);
        BOOL result = FALSE;
        switch (LOWORD(wParam)) {
        case IDC_ALIGN_BUTTON:
        case IDC_CLEAN_BUTTON:
            if (!RunPageTask(window, LOWORD(wParam)))
                RaiseLastError(ERROR_INVALID_PARAMETER);
            break;
        default:
            result = OnOtherCommand(window, message, wParam, lParam);
            break;
        }
        InterlockedDecrement(&busy);
        return result;
    } catch (...) {
        // The page stays as it is and usable: inside a property sheet, ending
        // its window would leave the user a blank page.
        InterlockedExchange(&busy, 0);
        lastError.Caught();
        return FALSE;
    }
}

BOOL CServicesPage::OnOtherCommand(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

int CServicesPage::ReadDriverSetting(const char* name, char* buffer, DWORD size)
{
    CLastErrorOnFailure lastError;
    try {
        // A zero size would leave no room even for the terminator written below.
        if (!IsPageValid() || !name || !buffer || size == 0 || IsBadWritePtr(buffer, size))
            return 0;
        buffer[0] = 0;
        DWORD bytesNeeded = 0;
        DWORD optionsReturned = 0;
        // The status is not judged here: an empty buffer means the host has no value.
        host->vtbl->GetDriverSetting(host, hostObject, name, buffer, size, &bytesNeeded, &optionsReturned);
        return 1;
    } catch (...) {
        lastError.Caught();
        return 0;
    }
}
