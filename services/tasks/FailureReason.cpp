#include "tasks/FailureReason.h"

#include "resources/ResourceIds.h"

namespace {

// Codes whose system text a user cannot act on: they name what the module or
// the system got wrong inside, or repeat what the reason says.
bool SaysNothingToTheUser(DWORD code)
{
    switch (code) {
    case ERROR_SUCCESS:
    case ERROR_INVALID_FUNCTION:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_HANDLE:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_INVALID_DATA:
    case ERROR_OUTOFMEMORY:
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_PARAMETER:
    case ERROR_CALL_NOT_IMPLEMENTED:
    case ERROR_INSUFFICIENT_BUFFER:
    case ERROR_MOD_NOT_FOUND:
    case ERROR_PROC_NOT_FOUND:
    case ERROR_BUSY:
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
    case ERROR_NOACCESS:
    case ERROR_DLL_INIT_FAILED:
    case ERROR_INVALID_WINDOW_HANDLE:
    case ERROR_CANNOT_FIND_WND_CLASS:
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_RESOURCE_DATA_NOT_FOUND:
    case ERROR_RESOURCE_TYPE_NOT_FOUND:
    case ERROR_RESOURCE_NAME_NOT_FOUND:
    case ERROR_RESOURCE_LANG_NOT_FOUND:
    // A job left unfinished by the module: not the user's cancel the text names.
    case ERROR_CANCELLED:
        return true;
    default:
        return false;
    }
}

// Why the system could not create a task's dialog.
bool DialogNotCreated(DWORD code)
{
    switch (code) {
    case ERROR_CANNOT_FIND_WND_CLASS:
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_RESOURCE_DATA_NOT_FOUND:
    case ERROR_RESOURCE_TYPE_NOT_FOUND:
    case ERROR_RESOURCE_NAME_NOT_FOUND:
    case ERROR_RESOURCE_LANG_NOT_FOUND:
        return true;
    default:
        return false;
    }
}

UINT KindText(FailureKind kind)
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

}  // namespace

FailureReason ReasonFor(FailureKind kind, DWORD code)
{
    // Causes the code tells better than the step that failed.
    if (code == ERROR_NOT_ENOUGH_MEMORY || code == ERROR_OUTOFMEMORY)
        return {IDS_WHY_MEMORY, SystemWords::LeftOut};
    if (code == ERROR_ACCESS_DENIED && (kind == FailureKind::PrinterUnreachable || kind == FailureKind::JobRefused))
        return {IDS_WHY_NOT_PERMITTED, SystemWords::LeftOut};
    if ((code == ERROR_BAD_EXE_FORMAT || code == ERROR_EXE_MACHINE_TYPE_MISMATCH) &&
        kind == FailureKind::RendererMissing)
        return {IDS_WHY_RENDERER_PLATFORM, SystemWords::LeftOut};
    if (kind == FailureKind::None) {
        if (DialogNotCreated(code))
            return {IDS_WHY_DIALOG, SystemWords::LeftOut};
        // Only the system's words say what happened.
        if (!SaysNothingToTheUser(code))
            return {IDS_WHY_RETRY, SystemWords::BeforeReason};
        return {IDS_WHY_UNKNOWN, SystemWords::LeftOut};
    }
    return {KindText(kind), SaysNothingToTheUser(code) ? SystemWords::LeftOut : SystemWords::AfterReason};
}
