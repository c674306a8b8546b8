/*
 * Builds the options and records that tests hand to the services module, and runs user-interface
 * code on a thread of its own. Both setups take their DLLs from beside the test program. The
 * thread waits suspended until Start or Join.
 */
#include "TestHost.h"

#include <gtest/gtest.h>

#include "ProgramFolder.h"

extern const wchar_t VIRTUAL_PRINTER[] = L"Virtual Inkjet";

namespace {

void SetUsualSettings(HostSettings& settings)
{
    // Default-constructed options are the source of these names, so the records and the options
    // cannot drift apart.
    const ServicesHostOptions usual;
    settings.Set("PSHelpFile", usual.helpFile);
    settings.Set("ScpDllName", usual.scpDll);
    settings.Set("ScpDatDllName", usual.scpData);
}

}  // namespace

ServicesHostOptions TestHostOptions(const std::wstring& resourceDll)
{
    ServicesHostOptions options;
    options.modulePath = FileBesideProgram(L"services.dll");
    options.resourcePath = FileBesideProgram(resourceDll);
    options.printerName = VIRTUAL_PRINTER;
    return options;
}

TestHostRecords::TestHostRecords(const std::wstring& resourceDll, const std::wstring& printer)
    : resources(FileBesideProgram(resourceDll)), params(printer)
{
    SetUsualSettings(settings);
}

UiThread::UiThread(std::function<void()> work) : body(std::move(work)), thread(nullptr), id(0), started(false)
{
    thread = CreateThread(nullptr, 0, &UiThread::Main, this, CREATE_SUSPENDED, &id);
}

UiThread::~UiThread()
{
    if (!thread)
        return;
    if (!Join()) {
        // Its body uses the test's objects, which are about to go.
        ADD_FAILURE() << "the user-interface thread did not end";
        TerminateThread(thread, 1);
    }
    CloseHandle(thread);
}

void UiThread::Start()
{
    // Resumes at most once; does nothing when CreateThread failed.
    if (thread && !started) {
        started = true;
        ResumeThread(thread);
    }
}

bool UiThread::Join(DWORD timeoutMs)
{
    // A thread still suspended would never end, so waiting starts it first. The destructor
    // therefore also runs a body nobody started.
    Start();
    return thread && WaitForSingleObject(thread, timeoutMs) == WAIT_OBJECT_0;
}

DWORD WINAPI UiThread::Main(void* self)
{
    static_cast<UiThread*>(self)->body();
    return 0;
}
