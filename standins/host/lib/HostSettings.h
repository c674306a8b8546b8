#pragma once
#include <windows.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "interface/HostRecords.h"

// One GetDriverSetting call as the host saw it.
struct SettingCall {
    ULONG_PTR hostObject;
    std::string name;
    DWORD bufferSize;
    bool bytesNeededGiven;
    bool optionsReturnedGiven;
    std::string answer;  // what was written into the buffer
};

// The host's IHostDriverSettings: answers configured ANSI values, an empty
// value (status ERROR_NOT_FOUND) for any other name, and never writes more
// than the caller's buffer size. AddRef and Release only count: the object
// belongs to the host, which outlives every page. Calls may come from any
// thread; the record of them is for tests.
class HostSettings {
public:
    HostSettings();
    HostSettings(const HostSettings&) = delete;
    HostSettings& operator=(const HostSettings&) = delete;

    IHostDriverSettings* Interface() { return &binding.face; }

    void Set(const std::string& name, const std::string& value);
    void Remove(const std::string& name);

    LONG References() const { return references; }
    LONG AddRefCalls() const { return addRefCalls; }
    LONG ReleaseCalls() const { return releaseCalls; }
    std::vector<SettingCall> Calls() const;

private:
    struct Binding {
        IHostDriverSettings face;
        HostSettings* owner;
    };

    static HostSettings* Of(IHostDriverSettings* self);
    static HRESULT __stdcall QueryInterface(IHostDriverSettings* self, const IID* iid, void** object);
    static ULONG __stdcall AddRef(IHostDriverSettings* self);
    static ULONG __stdcall Release(IHostDriverSettings* self);
    static LONG __stdcall GetDriverSetting(IHostDriverSettings* self, ULONG_PTR hostObject, const char* name,
                                           void* buffer, DWORD bufferSize, DWORD* bytesNeeded, DWORD* optionsReturned);

    static const IHostDriverSettingsVtbl table;

    Binding binding;
    LONG references;
    LONG addRefCalls;
    LONG releaseCalls;
    mutable std::mutex guard;
    std::map<std::string, std::string> values;
    std::vector<SettingCall> calls;
};
