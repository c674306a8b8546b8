// A Wine quirk of the ARM64 test platform, handled in the test programs and
// stand-ins only: Debian's arm64 Wine (8.0~repack-4, Debian 12) builds its
// DLLs as ELF libraries, so its msvcrt and user32 take a va_list as Linux on
// AArch64 lays it out (AAPCS64: a record of the stack and register save
// areas), not Windows ARM64's pointer to the argument slots. Windows ARM64
// passes variadic arguments in 8-byte slots, so a Linux va_list whose register
// areas are used up and whose stack pointer is the Windows va_list reads the
// same arguments. Each program of the ARM64 build that runs under Wine
// redirects the va_list imports of its own modules (itself and every DLL it
// loads from outside the system folder) through such a translation; the
// module itself keeps calling the system as Windows expects.
#include <windows.h>
#include <winternl.h>

#include <cstdarg>
#include <cwchar>

namespace {

// AAPCS64's va_list; offsets of 0 or more mean "read from the stack".
struct LinuxVaList {
    void* stack;
    void* generalTop;
    void* vectorTop;
    int generalOffset;
    int vectorOffset;
};
static_assert(sizeof(LinuxVaList) == 32, "AAPCS64 va_list is 32 bytes");

LinuxVaList FromWindows(va_list values)
{
    return LinuxVaList{values, nullptr, nullptr, 0, 0};
}

// The system's function behind each adapted import, by its position in kAdapted.
void* original[8];

using Call3 = int(__cdecl*)(void*, void*, LinuxVaList*);
using Call4 = int(__cdecl*)(void*, void*, void*, LinuxVaList*);

template <int Index>
int __cdecl Adapt3(void* first, void* second, va_list values)
{
    LinuxVaList linux = FromWindows(values);
    return reinterpret_cast<Call3>(original[Index])(first, second, &linux);
}

template <int Index>
int __cdecl Adapt4(void* first, void* second, void* third, va_list values)
{
    LinuxVaList linux = FromWindows(values);
    return reinterpret_cast<Call4>(original[Index])(first, second, third, &linux);
}

struct Adapted {
    const char* dll;
    const char* name;
    void* adapter;
};
const Adapted kAdapted[] = {
    {"user32.dll", "wvsprintfW", reinterpret_cast<void*>(&Adapt3<0>)},
    {"user32.dll", "wvsprintfA", reinterpret_cast<void*>(&Adapt3<1>)},
    {"msvcrt.dll", "vfprintf", reinterpret_cast<void*>(&Adapt3<2>)},
    {"msvcrt.dll", "vfwprintf", reinterpret_cast<void*>(&Adapt3<3>)},
    {"msvcrt.dll", "vsprintf", reinterpret_cast<void*>(&Adapt3<4>)},
    {"msvcrt.dll", "_vsnprintf", reinterpret_cast<void*>(&Adapt4<5>)},
    {"msvcrt.dll", "_vsnwprintf", reinterpret_cast<void*>(&Adapt4<6>)},
    {"msvcrt.dll", "vsnprintf", reinterpret_cast<void*>(&Adapt4<7>)},
};
static_assert(sizeof(kAdapted) / sizeof(kAdapted[0]) == sizeof(original) / sizeof(original[0]),
              "one original per adapted import");

template <class T>
T* At(void* base, DWORD rva)
{
    return reinterpret_cast<T*>(static_cast<BYTE*>(base) + rva);
}

// Points the module's imports of kAdapted at the adapters, remembering the
// system's functions (the same in every module of the process).
void AdaptModule(void* base)
{
    auto* nt = At<IMAGE_NT_HEADERS>(base, static_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return;
    for (auto* entry = At<IMAGE_IMPORT_DESCRIPTOR>(base, imports.VirtualAddress); entry->Name; ++entry) {
        if (entry->OriginalFirstThunk == 0)
            continue;
        const char* dll = At<char>(base, entry->Name);
        auto* names = At<IMAGE_THUNK_DATA>(base, entry->OriginalFirstThunk);
        auto* slots = At<void*>(base, entry->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const char* name =
                reinterpret_cast<const char*>(At<IMAGE_IMPORT_BY_NAME>(base, names->u1.AddressOfData)->Name);
            for (size_t i = 0; i < sizeof(kAdapted) / sizeof(kAdapted[0]); ++i) {
                if (lstrcmpiA(dll, kAdapted[i].dll) != 0 || lstrcmpA(name, kAdapted[i].name) != 0 ||
                    *slots == kAdapted[i].adapter)
                    continue;
                DWORD protection = 0;
                if (!VirtualProtect(slots, sizeof(void*), PAGE_READWRITE, &protection))
                    continue;
                original[i] = *slots;
                *slots = kAdapted[i].adapter;
                VirtualProtect(slots, sizeof(void*), protection, &protection);
            }
        }
    }
}

// A DLL of the system folder is Wine's own; every other one is ours.
bool IsOurs(const UNICODE_STRING* path)
{
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    const size_t chars = path->Length / sizeof(wchar_t);
    return length == 0 || chars <= length || _wcsnicmp(path->Buffer, system, length) != 0;
}

struct DllNotification {
    ULONG flags;
    const UNICODE_STRING* fullName;
    const UNICODE_STRING* baseName;
    void* base;
    ULONG size;
};
constexpr ULONG kDllLoaded = 1;
using NotificationFn = void(CALLBACK*)(ULONG reason, const DllNotification* data, void* context);
using RegisterFn = LONG(NTAPI*)(ULONG flags, NotificationFn notification, void* context, void** cookie);

void CALLBACK OnDllNotification(ULONG reason, const DllNotification* data, void*)
{
    if (reason == kDllLoaded && IsOurs(data->fullName))
        AdaptModule(data->base);
}

// Only under Wine: Windows takes its own va_list.
const bool adapted = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!GetProcAddress(ntdll, "wine_get_version"))
        return false;
    AdaptModule(GetModuleHandleW(nullptr));
    auto reg = reinterpret_cast<RegisterFn>(GetProcAddress(ntdll, "LdrRegisterDllNotification"));
    void* cookie = nullptr;
    return reg && reg(0, &OnDllNotification, nullptr, &cookie) == 0;
}();

}  // namespace
