/*
 * Gives this folder's sources the declarations for linking directly against kernel32, winspool,
 * comctl32 and msvcrt. Functions come in through MS_IMPORT with C linkage, so their names match
 * the system libraries' exports. The property sheet records are filled by the caller and read by
 * comctl32 at fixed offsets, so static assertions pin their layout for x86 and x64.
 */
#pragma once
// The few Win32 types and functions the Microsoft-built stand-ins use, declared
// here as their own headers would: they are built without any Windows SDK.
#include <stddef.h>
#include <stdint.h>

// Long stays 32 bits on 64-bit Windows too, so these match the system's own sizes; only the
// pointer-sized types below grow on x64.
typedef unsigned long DWORD;
typedef int BOOL;
typedef long LONG;
typedef long HRESULT;
typedef unsigned long ULONG;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t INT_PTR;
// All handle kinds are the same plain pointer here, so the compiler does not notice when one is
// passed in place of another.
typedef void* HANDLE;
typedef void* HMODULE;
typedef void* HINSTANCE;
typedef void* HWND;
typedef INT_PTR(__stdcall* FARPROC)();
typedef INT_PTR(__stdcall* DLGPROC)(HWND, unsigned, WPARAM, LPARAM);

#define WINAPI    __stdcall
#define MS_IMPORT extern "C" __declspec(dllimport)

constexpr DWORD HEAP_ZERO_MEMORY = 0x8;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr unsigned WM_COMMAND = 0x0111;
// Kept as a number; the resource functions take it cast to a string pointer, which they recognise
// as an integer id because its high bits are zero.
constexpr uintptr_t RT_DIALOG = 5;

// kernel32
MS_IMPORT HANDLE WINAPI GetProcessHeap();
MS_IMPORT HANDLE WINAPI HeapCreate(DWORD options, size_t initial, size_t maximum);
MS_IMPORT void* WINAPI HeapAlloc(HANDLE heap, DWORD flags, size_t bytes);
MS_IMPORT void* WINAPI HeapReAlloc(HANDLE heap, DWORD flags, void* memory, size_t bytes);
MS_IMPORT BOOL WINAPI HeapFree(HANDLE heap, DWORD flags, void* memory);
// Reports failure as (size_t)-1, the largest value, not as 0.
MS_IMPORT size_t WINAPI HeapSize(HANDLE heap, DWORD flags, const void* memory);
MS_IMPORT HMODULE WINAPI LoadLibraryW(const wchar_t* name);
MS_IMPORT BOOL WINAPI FreeLibrary(HMODULE module);
MS_IMPORT FARPROC WINAPI GetProcAddress(HMODULE module, const char* name);
MS_IMPORT DWORD WINAPI GetLastError();
MS_IMPORT void WINAPI SetLastError(DWORD code);
MS_IMPORT HANDLE WINAPI FindResourceW(HMODULE module, const wchar_t* name, const wchar_t* type);
MS_IMPORT HANDLE WINAPI LoadResource(HMODULE module, HANDLE resource);
MS_IMPORT void* WINAPI LockResource(HANDLE resource);

// winspool
MS_IMPORT BOOL WINAPI GetPrinterDriverW(HANDLE printer, wchar_t* environment, DWORD level, void* buffer, DWORD size,
                                        DWORD* needed);

// comctl32: the property sheet records, version 1 layout (40 bytes each on x86,
// 72 on x64).
struct PROPSHEETPAGEW {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    const void* pResource;
    void* hIcon;
    const wchar_t* pszTitle;
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    void* pfnCallback;
    unsigned* pcRefParent;
};
#if defined(_WIN64)
// On x64 the two DWORDs fill 8 bytes and five pointers follow, so lParam lies at 8 + 5 * 8 = 48;
// on x86 it is 8 + 5 * 4 = 28.
static_assert(sizeof(PROPSHEETPAGEW) == 72 && offsetof(PROPSHEETPAGEW, lParam) == 48, "property sheet page, version 1");
#else
static_assert(sizeof(PROPSHEETPAGEW) == 40 && offsetof(PROPSHEETPAGEW, lParam) == 28, "property sheet page, version 1");
#endif

struct PROPSHEETHEADERW {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    HINSTANCE hInstance;
    void* hIcon;
    const wchar_t* pszCaption;
    unsigned nPages;
    union {
        unsigned nStartPage;
        const wchar_t* pStartPage;
    };
    const PROPSHEETPAGEW* ppsp;
    void* pfnCallback;
};
#if defined(_WIN64)
// nPages at 40 is followed by 4 bytes of padding, since the union holds a pointer; that puts the
// union at 48 and ppsp at 56.
static_assert(sizeof(PROPSHEETHEADERW) == 72 && offsetof(PROPSHEETHEADERW, ppsp) == 56,
              "property sheet header, version 1");
#else
static_assert(sizeof(PROPSHEETHEADERW) == 40 && offsetof(PROPSHEETHEADERW, ppsp) == 32,
              "property sheet header, version 1");
#endif

constexpr DWORD PSP_DLGINDIRECT = 0x1;
// Makes ppsp an array of nPages page records instead of an array of page handles.
constexpr DWORD PSH_PROPSHEETPAGE = 0x8;
constexpr DWORD PSH_NOAPPLYNOW = 0x80;

MS_IMPORT INT_PTR WINAPI PropertySheetW(const PROPSHEETHEADERW* header);

// msvcrt: what the compiler may call for block copies and fills.
extern "C" void* __cdecl memcpy(void* destination, const void* source, size_t bytes);
extern "C" void* __cdecl memset(void* destination, int value, size_t bytes);
extern "C" int __cdecl memcmp(const void* a, const void* b, size_t bytes);
