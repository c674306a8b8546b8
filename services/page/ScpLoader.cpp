// CHostServicesPage members (page/HostServicesPage.h): loading and unloading the SCP manager and its output sink.
#include <cwchar>
#include <new>

#include "page/HostServicesPage.h"
#include "render/DriverLibrary.h"
#include "render/DriverFileName.h"
#include "spool/OutputSink.h"
#include "support/ByteHelpers.h"
#include "support/DeletingDestructor.h"
#include "support/ExceptSetLastErr.h"
#include "support/Trace.h"

namespace {

constexpr DWORD NAME_BUFFER = 32;
constexpr DWORD NAME_ASKED = NAME_BUFFER - 1;
constexpr wchar_t DLL_SUFFIX[] = L".DLL";
// What the 32-byte buffer holds once the suffix and the terminator are added.
constexpr size_t NAME_LONGEST = NAME_BUFFER - sizeof(DLL_SUFFIX) / sizeof(DLL_SUFFIX[0]);
constexpr size_t WIDE_NAME = 64;

// Reads the driver setting naming one of the renderer's DLLs and turns it into
// the wide file name "<value>.DLL". The value is read in the ANSI code page,
// as the system reads an ANSI name, and the name it reads is the one checked.
// A value that is missing, empty, too long for the buffer, no valid sequence
// of the code page or not a plain file name fails with 87; the user is told
// the value, or the setting's name when there is none.
void ReadDllSetting(CHostServicesPage* page, const char* setting, wchar_t (&wide)[WIDE_NAME])
{
    char name[NAME_BUFFER];
    ZeroBytes(name, sizeof(name));
    BOOL asked = page->ReadDriverSetting(setting, name, NAME_ASKED);
    // The host may fill every byte it was offered; the last one is ours.
    name[NAME_ASKED] = '\0';
    size_t length = static_cast<size_t>(lstrlenA(name));
    const bool widened = length > 0 && WidenString(wide, WIDE_NAME, name);
    if (!asked || length == 0 || length > NAME_LONGEST || !widened || !IsDriverFileName(wide)) {
        Trace(L"driver setting %hs refused: %ls", setting,
              !asked                  ? L"not read"
              : length == 0           ? L"empty"
              : length > NAME_LONGEST ? L"too long"
              : !widened              ? L"not in the ANSI code page"
                                      : L"not a file name");
        if (!widened)
            WidenString(wide, WIDE_NAME, setting);
        page->NoteFailure(FailureKind::RendererMissing, ERROR_INVALID_PARAMETER, wide);
        RaiseLastError(ERROR_INVALID_PARAMETER);
    }
    wcscat(wide, DLL_SUFFIX);
}

}  // namespace

LONG CHostServicesPage::LoadScpManager()
{
    LONG status = 1;
    CLastErrorOnFailure lastError;
    try {
        if (!outputSink)
            outputSink = new (std::nothrow) CSpoolerSink();
        if (!outputSink) {
            Trace(L"the output sink could not be made: error %lu", ERROR_NOT_ENOUGH_MEMORY);
            NoteFailure(FailureKind::OutOfMemory, ERROR_NOT_ENOUGH_MEMORY);
            RaiseLastError(ERROR_NOT_ENOUGH_MEMORY);
        }
        if (scpManager)
            return status;
        fileLoader.printer = jobPrinter;

        wchar_t name[64];
        ReadDllSetting(this, "ScpDllName", name);
        SetLastError(ERROR_SUCCESS);
        if (fileLoader.Load(name, &scpLibrary) != 0 || !scpLibrary) {
            const DWORD cause = GetLastError();
            NoteFailure(FailureKind::RendererMissing, cause != ERROR_SUCCESS ? cause : ERROR_MOD_NOT_FOUND, name);
            RaiseLastError(ERROR_INVALID_DLL);
        }
        if (!buildScpManager) {
            FARPROC factory = nullptr;
            if (GetLibraryProc(scpLibrary, "BuildSCPManager", &factory) != 0) {
                Trace(L"renderer \"%ls\" has no BuildSCPManager: error %lu", name, GetLastError());
                NoteFailure(FailureKind::RendererMissing, ERROR_PROC_NOT_FOUND, name);
                RaiseLastError(ERROR_PROC_NOT_FOUND);
            }
            buildScpManager = reinterpret_cast<BuildScpManagerFn>(factory);
        }

        ReadDllSetting(this, "ScpDatDllName", name);
        scpManager = buildScpManager(outputSink, &status, &fileLoader, name);
        if (!scpManager) {
            Trace(L"BuildSCPManager did not build the renderer with data \"%ls\": status %ld", name, status);
            NoteFailure(FailureKind::RendererMissing, ERROR_NOT_ENOUGH_MEMORY, name);
            RaiseLastError(ERROR_NOT_ENOUGH_MEMORY);
        }
        return status;
    } catch (const CExceptSetLastErr& failure) {
        UnloadScpManager();
        lastError.Caught();
    } catch (int code) {
        // The sink's constructor raises its error as a plain integer.
        Trace(L"the output sink could not be made: error %lu", static_cast<DWORD>(code));
        NoteFailure(FailureKind::OutOfMemory, static_cast<DWORD>(code));
        UnloadScpManager();
        lastError.Caught(static_cast<DWORD>(code));
    } catch (...) {
        lastError.Caught();
        UnloadScpManager();
    }
    return FALSE;
}

void CHostServicesPage::UnloadScpManager()
{
    // The manager's code lives in the DLL, so it goes first.
    if (IScpManager* manager = scpManager) {
        scpManager = nullptr;
        manager->DeletingDestructor(DELETING_DESTRUCTOR_FREE);
    }
    if (HMODULE library = scpLibrary) {
        scpLibrary = nullptr;
        buildScpManager = nullptr;
        FreeDriverLibrary(library);
    }
    if (CSpoolerSink* sink = outputSink) {
        outputSink = nullptr;
        sink->DeletingDestructor(DELETING_DESTRUCTOR_FREE);
    }
}
