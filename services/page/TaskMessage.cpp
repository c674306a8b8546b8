// CServicesPage member (page/ServicesPage.h): ShowTaskMessage, a task's message box.
#include "page/ServicesPage.h"

#include "resources/ResourceModule.h"
#include "support/ExceptSetLastErr.h"
#include "support/TaskResult.h"

namespace {

// Room for bytes in an empty block, locked; out of memory raises 8.
wchar_t* AllocLocked(CMemBlock& block, unsigned bytes)
{
    void* address = nullptr;
    if (block.Alloc(bytes, MB_ZEROINIT | MB_ALIGN4) == 0)
        address = block.Lock();
    if (!address) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        RaiseLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    return static_cast<wchar_t*>(address);
}

// A copy of the string in the scratch buffer, or null when it is empty.
wchar_t* CopyString(CMemBlock& block, const wchar_t* source, int count)
{
    if (count <= 0)
        return nullptr;
    wchar_t* copy = AllocLocked(block, static_cast<unsigned>(count) * 2 + 2);
    CopyMemory(copy, source, static_cast<SIZE_T>(count) * 2);
    copy[count] = 0;
    return copy;
}

}  // namespace

int CServicesPage::ShowTaskMessage(UINT captionId, UINT textId, UINT style, HWND owner)
{
    int result = TASK_FAILED;
    CMemBlock scratch;
    CMemBlock textBlock;
    CMemBlock captionBlock;
    CLastErrorOnFailure lastError;
    try {
        if (IsPageValid()) {
            wchar_t* buffer = AllocLocked(scratch, 512);
            const wchar_t* text = CopyString(textBlock, buffer, resources->LoadResString(textId, buffer, 255));
            const wchar_t* caption = CopyString(captionBlock, buffer, resources->LoadResString(captionId, buffer, 255));
            if (text && caption)
                result = MessageBoxW(owner, text, caption, style);
        }
    } catch (...) {
        result = TASK_FAILED;
        lastError.Caught();
    }
    // Unlocking a block that was never locked does nothing; the destructors free them.
    scratch.Unlock();
    textBlock.Unlock();
    captionBlock.Unlock();
    return result;
}
