// CServicesPage members (page/ServicesPage.h): CheckTaskTemplate, RunTaskDialog; and the dialog thunks of page/TaskDialogs.h.
#include "page/TaskDialogs.h"

#include "chain/SrvChain.h"
#include "page/PageHold.h"
#include "page/ServicesPage.h"
#include "resources/DialogTemplateReader.h"
#include "resources/PictureTemplate.h"
#include "resources/ResourceModule.h"
#include "support/ExceptSetLastErr.h"
#include "support/TaskResult.h"
#include "support/Trace.h"
#include "tasks/TaskPictures.h"

TemplateCheck CServicesPage::CheckTaskTemplate(int templateId, const DLGTEMPLATE** found, DWORD* size)
{
    if (found)
        *found = nullptr;
    if (size)
        *size = 0;
    DWORD bytes = 0;
    const DLGTEMPLATE* dialogTemplate = resources ? resources->LoadDialogTemplate(templateId, &bytes) : nullptr;
    if (!dialogTemplate)
        return TemplateCheck::Missing;
    if (!IsWholeDialogTemplate(dialogTemplate, bytes)) {
        Trace(L"dialog %d cannot be read whole within its %lu bytes", templateId, bytes);
        NoteResourceFailure(templateId, ERROR_INVALID_DATA);
        return TemplateCheck::Damaged;
    }
    if (found)
        *found = dialogTemplate;
    if (size)
        *size = bytes;
    return TemplateCheck::Whole;
}

int CServicesPage::RunTaskDialog(HWND owner, int templateId, DLGPROC procedure)
{
    int result = IDCANCEL;
    CLastErrorOnFailure lastError;
    try {
        if (!IsPageValid())
            return TASK_FAILED;
        const DLGTEMPLATE* dialogTemplate = nullptr;
        DWORD size = 0;
        // A damaged template is never handed to the dialog manager, which
        // would read past its resource.
        if (CheckTaskTemplate(templateId, &dialogTemplate, &size) == TemplateCheck::Damaged)
            return TASK_FAILED;
        if (procedure && dialogTemplate) {
            // The new dialog records itself in the page's entry at WM_INITDIALOG.
            if (!SrvChainClearDialog(this)) {
                // No entry, or the chain lock could not be had (the chain's
                // trace line says which). The chain keeps the caller's last
                // error, which says nothing about this failure.
                Trace(L"dialog %d not shown: the page's chain entry cannot be reached", templateId);
                SetLastError(ERROR_INVALID_PARAMETER);
                result = TASK_FAILED;
            } else {
                const CPictureTemplate shown(dialogTemplate, size);
                result = static_cast<int>(
                    DialogBoxIndirectParamW(instance, shown.Get(), owner, procedure, reinterpret_cast<LPARAM>(this)));
                if (result == -1)
                    Trace(L"dialog %d could not be shown: error %lu", templateId, GetLastError());
            }
        }
    } catch (...) {
        lastError.Caught();
        result = TASK_FAILED;
    }
    return result;
}

SrvChainEntry* FindTaskDialogPage(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    try {
        if (message == WM_INITDIALOG) {
            CServicesPage* page = reinterpret_cast<CServicesPage*>(lParam);
            if (!page || !page->IsPageValid() || !SrvChainRecordDialog(page, dialog))
                EndDialog(dialog, IDCANCEL);
        }
        return SrvChainHoldByDialog(dialog);
    } catch (...) {
        EndDialog(dialog, IDCANCEL);
        return nullptr;
    }
}

namespace {

// Forwards one message to the page's procedure for the dialog. The pictures
// are sized first, so that every page class shows them alike and its own
// procedure meets the dialog as the user will see it. The system calls the
// thunks, so nothing may leave them by a raise.
INT_PTR Forward(BOOL (CServicesPage::*procedure)(HWND, UINT, WPARAM, LPARAM), HWND dialog, UINT message, WPARAM wParam,
                LPARAM lParam)
{
    try {
        if (message == WM_INITDIALOG)
            FitTaskPictures(dialog);
        else if (message == WM_DESTROY)
            ReleaseTaskPictures(dialog);
        // The page lives at least as long as this call uses it.
        CPageHold hold(FindTaskDialogPage(dialog, message, wParam, lParam));
        CServicesPage* page = hold.Page();
        return page ? (page->*procedure)(dialog, message, wParam, lParam) : FALSE;
    } catch (...) {
        EndDialog(dialog, IDCANCEL);
        return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK AlignIntroThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Forward(&CServicesPage::AlignIntroProc, dialog, message, wParam, lParam);
}

INT_PTR CALLBACK AlignSelectThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Forward(&CServicesPage::AlignSelectProc, dialog, message, wParam, lParam);
}

INT_PTR CALLBACK AlignResultThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Forward(&CServicesPage::AlignResultProc, dialog, message, wParam, lParam);
}

INT_PTR CALLBACK CleanIntroThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Forward(&CServicesPage::CleanIntroProc, dialog, message, wParam, lParam);
}

INT_PTR CALLBACK CleanResultThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Forward(&CServicesPage::CleanResultProc, dialog, message, wParam, lParam);
}
