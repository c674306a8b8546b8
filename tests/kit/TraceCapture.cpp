/*
 * Records a module's debug output through a patched import, and steers the registry switch that
 * turns its trace on. The static hook finds the live capture through a file-level pointer, stores
 * the line under the capture's mutex, then passes it on. The switch is read while both registry
 * roots point at scratch keys, which exist before the redirection and are deleted after it ends.
 */
#include "TraceCapture.h"

#include "support/Trace.h"

namespace {

TraceCapture* current = nullptr;
decltype(&OutputDebugStringW) passOn = nullptr;

std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    // Anything outside ASCII becomes a question mark, one for each wchar_t.
    for (wchar_t c : text)
        narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

// A volatile key of the test under HKEY_CURRENT_USER, deleted at the end.
class ScratchKey {
public:
    // The process id keeps test programs running at the same time out of each other's keys.
    explicit ScratchKey(const wchar_t* name)
        : path(std::wstring(L"Software\\ServicesTraceTest-") + name + L"-" + std::to_wstring(GetCurrentProcessId()))
    {
        RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr);
    }
    ~ScratchKey()
    {
        if (!key)
            return;
        // TRACE_KEY is "Software\\..." below this key: its two levels go first.
        RegDeleteKeyW(key, TRACE_KEY);
        // RegDeleteKeyW refuses a key that still has subkeys, so the deepest level goes first.
        RegDeleteKeyW(key, L"Software");
        RegCloseKey(key);
        RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
    }
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;

    // This key, with the module's key below it holding the value when there is one.
    HKEY Root(std::optional<DWORD> value, bool asString)
    {
        HKEY module = nullptr;
        // Volatile like its parent: Windows allows no lasting key below a volatile one. The key is
        // made even without a value, so the module then finds it empty.
        if (!key || RegCreateKeyExW(key, TRACE_KEY, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &module,
                                    nullptr) != ERROR_SUCCESS)
            return nullptr;
        if (value && asString) {
            const std::wstring text = std::to_wstring(*value);
            // The size is in bytes and includes the terminator: the text 1 takes (1 + 1) * 2 = 4.
            RegSetValueExW(module, TRACE_VALUE, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        } else if (value) {
            RegSetValueExW(module, TRACE_VALUE, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*value), sizeof(DWORD));
        }
        RegCloseKey(module);
        // Still owned by this object, so the caller must not close it or use it after the
        // ScratchKey is gone.
        return key;
    }

private:
    std::wstring path;
    HKEY key = nullptr;
};

}  // namespace

TraceCapture::TraceCapture(HMODULE module)
    : patch(module, "kernel32.dll", "OutputDebugStringW", reinterpret_cast<void*>(&TraceCapture::Write))
{
    // The patch is built before the mutex and the lines. The hook records only once current is set
    // here, when all members exist.
    if (patch.Applied()) {
        passOn = patch.Original<decltype(&OutputDebugStringW)>();
        current = this;
    }
}

TraceCapture::~TraceCapture()
{
    // Runs before the patch member is destroyed. A line written in between is no longer recorded
    // but still reaches the system, as passOn is kept.
    if (current == this)
        current = nullptr;
}

void WINAPI TraceCapture::Write(const wchar_t* line)
{
    if (TraceCapture* capture = current) {
        std::lock_guard<std::mutex> lock(capture->mutex);
        capture->lines.emplace_back(line ? line : L"");
    }
    if (passOn)
        passOn(line);
}

std::vector<std::wstring> TraceCapture::Lines() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return lines;
}

std::vector<std::wstring> TraceCapture::Containing(const std::wstring& text) const
{
    std::vector<std::wstring> found;
    // Lines returns a copy, so the mutex is not held during the search.
    for (const std::wstring& line : Lines()) {
        if (line.find(text) != std::wstring::npos)
            found.push_back(line);
    }
    return found;
}

void TraceCapture::Clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    lines.clear();
}

std::string TraceCapture::Listing() const
{
    std::string listing;
    // Cuts trailing line breaks only. For a line of nothing else the search gives npos, and npos +
    // 1 is 0, which leaves an empty text.
    for (const std::wstring& line : Lines())
        listing += "\n  " + Narrow(line.substr(0, line.find_last_not_of(L"\r\n") + 1));
    return listing.empty() ? " (no line)" : listing;
}

void ReadTraceSwitchFrom(const TraceSwitchValues& values, const std::function<void()>& read)
{
    // Declared first so that they are created, and at the end deleted, under the real
    // HKEY_CURRENT_USER.
    ScratchKey user(L"user");
    ScratchKey machine(L"machine");
    HKEY userRoot = user.Root(values.user, values.userAsString);
    HKEY machineRoot = machine.Root(values.machine, false);
    ASSERT_TRUE(userRoot && machineRoot) << "scratch keys for the trace switch";
    const LONG userOverridden = RegOverridePredefKey(HKEY_CURRENT_USER, userRoot);
    const LONG machineOverridden = RegOverridePredefKey(HKEY_LOCAL_MACHINE, machineRoot);
    if (userOverridden == ERROR_SUCCESS && machineOverridden == ERROR_SUCCESS)
        read();
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    // Checked only after the roots are back: a failing ASSERT returns at once and would leave them
    // redirected.
    ASSERT_EQ(ERROR_SUCCESS, userOverridden) << "RegOverridePredefKey(HKEY_CURRENT_USER)";
    ASSERT_EQ(ERROR_SUCCESS, machineOverridden) << "RegOverridePredefKey(HKEY_LOCAL_MACHINE)";
}

void SetLinkedTraceSwitch(const TraceSwitchValues& values)
{
    ReadTraceSwitchFrom(values, [] {
        // Forgetting alone would put the read off until the next trace call, when the real
        // registry is back; TraceEnabled makes it happen now.
        ForgetTraceSwitch();
        TraceEnabled();
    });
}

testing::AssertionResult SetModuleTraceSwitch(const ServicesHost& host, TraceCapture& capture, bool on)
{
    if (!host.ServicesDeInit() || !capture.Applied())
        return testing::AssertionFailure() << "services.dll loaded and its OutputDebugStringW patched";
    ReadTraceSwitchFrom(TraceSwitchValues{on ? 1u : 0u, std::nullopt, false},
                        [&host] { host.ServicesDeInit()(nullptr); });
    const size_t lines = capture.Containing(L"ServicesDeInit refused").size();
    capture.Clear();
    // The refused call writes one line when the trace is on and none when off. Switched on with 0
    // lines means an earlier answer of off was kept.
    if (lines != (on ? 1u : 0u))
        return testing::AssertionFailure()
               << "services.dll wrote " << lines << " line(s) for a refused ServicesDeInit "
               << "with its trace switched " << (on ? "on" : "off") << ": it read its switch before";
    return testing::AssertionSuccess();
}
