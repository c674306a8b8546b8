/*
 * Answers driver setting requests from a map of names to values, through a table of functions laid
 * out by hand. A caller holds only the interface part of a Binding, and the static functions that
 * need the object get back to it from that pointer. One mutex guards both the values and the
 * record of calls; the reference counts are interlocked and never free anything.
 */
#include "HostSettings.h"

#include <algorithm>
#include <cstring>

// The entries are matched by position, so their order must follow the fields of
// IHostDriverSettingsVtbl.
const IHostDriverSettingsVtbl HostSettings::table = {
    &HostSettings::QueryInterface,
    &HostSettings::AddRef,
    &HostSettings::Release,
    &HostSettings::GetDriverSetting,
};

HostSettings::HostSettings() : binding{{&table}, this}, references(0), addRefCalls(0), releaseCalls(0) {}

void HostSettings::Set(const std::string& name, const std::string& value)
{
    std::lock_guard<std::mutex> hold(guard);
    values[name] = value;
}

void HostSettings::Remove(const std::string& name)
{
    std::lock_guard<std::mutex> hold(guard);
    values.erase(name);
}

std::vector<SettingCall> HostSettings::Calls() const
{
    std::lock_guard<std::mutex> hold(guard);
    return calls;
}

HostSettings* HostSettings::Of(IHostDriverSettings* self)
{
    // Works because face is the first member of Binding and so shares its address; a member placed
    // before it would break the cast.
    return reinterpret_cast<Binding*>(self)->owner;
}

HRESULT __stdcall HostSettings::QueryInterface(IHostDriverSettings*, const IID*, void** object)
{
    if (object)
        *object = nullptr;
    return E_NOINTERFACE;
}

ULONG __stdcall HostSettings::AddRef(IHostDriverSettings* self)
{
    HostSettings* settings = Of(self);
    InterlockedIncrement(&settings->addRefCalls);
    return static_cast<ULONG>(InterlockedIncrement(&settings->references));
}

ULONG __stdcall HostSettings::Release(IHostDriverSettings* self)
{
    HostSettings* settings = Of(self);
    InterlockedIncrement(&settings->releaseCalls);
    return static_cast<ULONG>(InterlockedDecrement(&settings->references));
}

LONG __stdcall HostSettings::GetDriverSetting(IHostDriverSettings* self, ULONG_PTR hostObject, const char* name,
                                              void* buffer, DWORD bufferSize, DWORD* bytesNeeded,
                                              DWORD* optionsReturned)
{
    HostSettings* settings = Of(self);
    // Held to the end, so that the answer and its entry in calls belong together and the entries
    // stand in the order of the answers.
    std::lock_guard<std::mutex> hold(settings->guard);
    SettingCall call{hostObject,   name ? name : "", bufferSize, bytesNeeded != nullptr, optionsReturned != nullptr,
                     std::string()};

    const auto found = name ? settings->values.find(name) : settings->values.end();
    const bool known = found != settings->values.end();
    const std::string value = known ? found->second : std::string();
    // The terminator counts: "refscp" needs 7 bytes. An unknown name is answered as an empty value
    // and needs 1.
    const DWORD needed = static_cast<DWORD>(value.size() + 1);
    if (bytesNeeded)
        *bytesNeeded = needed;
    if (optionsReturned)
        *optionsReturned = known ? 1 : 0;
    if (buffer && bufferSize > 0) {
        // One byte is kept for the terminator: "refscp" in a buffer of 4 becomes "ref" and a null,
        // and the status is ERROR_MORE_DATA because 7 is more than 4.
        const size_t copied = std::min<size_t>(value.size(), bufferSize - 1);
        std::memcpy(buffer, value.data(), copied);
        static_cast<char*>(buffer)[copied] = '\0';
        call.answer.assign(value, 0, copied);
    }
    settings->calls.push_back(call);

    if (!known)
        return ERROR_NOT_FOUND;
    // A call with no buffer and size 0 ends here with ERROR_MORE_DATA, after the needed size was
    // stored.
    return needed <= bufferSize ? ERROR_SUCCESS : ERROR_MORE_DATA;
}
