#pragma once
// What the Microsoft-built stand-ins (mshost.dll, msscp.dll) tell the test
// program: plain records of 32-bit fields and of pointer-sized ones (addresses
// and the host object: 4 bytes on x86, 8 on x64), laid out the same by both
// compilers, and the exports that hand them over. Shared by the stand-ins and
// tests/msabi; nothing of the module's own classes appears here.
#include <stdint.h>

// One run of the ten block operations, in this order, on a fresh block:
// Alloc(16, 5), GetSize, GetTracker, IsValid, Lock (16 zero bytes?),
// LockParts(&base, 4, &p1, 6, &p2, 0, null), Fill(0xA5), ReAlloc(32) while
// locked, Unlock, Free while locked, Unlock, ReAlloc(32), GetSize, Lock (old
// bytes kept, new ones zero?), Unlock, Free, GetSize, IsValid, Free, Lock.
struct MsBlockDrive {
    int32_t alloc;
    uint32_t size;
    uint32_t trackerIsNull;
    int32_t valid;
    uint32_t lockedZeroed;
    uint32_t partsBaseIsData;
    int32_t part1Offset;
    int32_t part2Offset;
    uint32_t filled;
    int32_t reallocLocked;
    int32_t unlockOuter;
    int32_t freeLocked;
    int32_t unlockLast;
    int32_t reallocGrow;
    uint32_t grownSize;
    uint32_t grownKeptAndZeroed;
    int32_t unlockGrown;
    int32_t freed;
    uint32_t sizeAfterFree;
    int32_t validAfterFree;
    int32_t freeEmpty;
    uint32_t lockEmptyIsNull;
    uint32_t stackDrift;
};
static_assert(sizeof(MsBlockDrive) == 23 * 4, "MsBlockDrive: 23 fields of 4 bytes");

// What the test hands mshost.dll.
struct MsHostConfig {
    const wchar_t* servicesPath;  // the module to load
    const wchar_t* resourcePath;  // the resource DLL named in the host's resource record
    const wchar_t* printerName;
    const wchar_t* sheetCaption;  // title of the property sheet the host builds
    const char* helpFile;         // answers for "PSHelpFile", "ScpDllName", "ScpDatDllName"
    const char* scpDll;
    const char* scpDatDll;
    uintptr_t hostObject;  // the opaque handle in the parameter record
};

enum { MS_MAX_SETTING_CALLS = 16 };

struct MsSettingCall {
    char name[16];
    uintptr_t hostObject;
    uint32_t bufferSize;
    int32_t status;
};

// Everything mshost.dll saw of its calls into the module and of the module's
// calls into the host's objects.
struct MsHostReport {
    uint32_t loadError;  // last error of a failed LoadLibraryW or GetProcAddress, else 0
    uintptr_t servicesModule;
    uintptr_t proxyExport;  // GetProcAddress(module, "ServicesProxy")
    int32_t initResult;
    uint32_t initLastError;
    uintptr_t outInstance;
    uintptr_t outDialogProc;
    uintptr_t outPage;
    uintptr_t outTemplate;
    uintptr_t recordModule;      // what the module stored in the module field of the host's record
    uintptr_t expectedTemplate;  // dialog 206 of that module, located by the host itself
    uint32_t blockCalls[10];     // host block slots called from inside the module
    uint32_t addRefs;
    uint32_t releases;
    int32_t refCount;  // the settings object's count (the host holds 1)
    uint32_t settingCallCount;
    MsSettingCall settingCalls[MS_MAX_SETTING_CALLS];
    int32_t sheetResult;
    uint32_t sheetLastError;
    int32_t deInitResult;
    uint32_t deInitLastError;
    int32_t deInitAgainResult;  // a second ServicesDeInit of the same page
    int32_t proxyAfterDeInit;   // ServicesProxy for a window no page is bound to
    uint32_t stackDrift;        // OR of stack pointer differences around calls into the module (x86)
};
#if defined(_WIN64)
// Eight addresses, 24 numbers, 4 bytes of padding after loadError and 4 at the end.
static_assert(sizeof(MsSettingCall) == 32, "MsSettingCall layout");
static_assert(sizeof(MsHostReport) == 8 * 8 + 24 * 4 + 8 + MS_MAX_SETTING_CALLS * 32, "MsHostReport layout");
#else
static_assert(sizeof(MsSettingCall) == 28, "MsSettingCall layout");
static_assert(sizeof(MsHostReport) == 32 * 4 + MS_MAX_SETTING_CALLS * 28, "MsHostReport layout");
#endif

enum { MS_SCP_POSITIONS = 27, MS_SINK_SLOTS = 15, MS_MAX_JOBS = 8, MS_MAX_PROGRESS = 16, MS_MAX_ALIGNMENTS = 8 };

// One BeginJob .. EndJob of the renderer.
struct MsRenderedPage {
    int32_t openArgs[5];  // the five 32-bit arguments after the set-up record
    uint32_t lines;       // WriteRasterLine calls
    uint32_t skipCalls;
    uint32_t skippedLines;
    uint32_t blocks;  // StartBlock calls
    uint32_t closed;  // ClosePage calls
    uint32_t ended;   // EndJob calls
    uint32_t progressCount;
    int32_t progress[MS_MAX_PROGRESS];
};
static_assert(sizeof(MsRenderedPage) == (12 + MS_MAX_PROGRESS) * 4, "MsRenderedPage layout");

struct MsAlignment {
    int8_t setB;
    int8_t setA;
    int8_t setC;
    uint8_t zero;
};

// Everything msscp.dll saw: the module's calls into the renderer, the answers
// of the module's sink, and the fields it read from the module's objects.
struct MsRendererReport {
    uint32_t builds;  // BuildSCPManager calls
    int32_t statusOnEntry;
    uint32_t sinkFixedA;             // the sink's fixedA (offset 4 on x86, 8 on x64)
    uint32_t sinkFixedB;             // the sink's fixedB (offset 24 on x86, 40 on x64)
    uintptr_t loaderPrinterAtBuild;  // the file loader's printer handle
    uint16_t dataDllName[32];
    uint32_t calls[MS_SCP_POSITIONS];  // per table position
    uint32_t destroyed;                // the renderer's destructor ran
    uintptr_t loaderPrinterAtDestroy;  // the file loader's printer handle then: no job is open
    uint32_t freedOnOwnHeap;           // and its memory went back to the renderer's own heap
    uint32_t printerChecks;            // file loader's printer handle asked for its driver during a job
    uint32_t printerFailures;          // ... and was null or not a printer
    int32_t answers[MS_SINK_SLOTS];    // the last answer of each sink slot called
    uint32_t answerMismatches;         // answers other than the ones the renderer relies on
    uint32_t headerMismatches;         // reserved bytes before a payload not holding its packet header
    uint32_t stackDrift;               // OR of stack pointer differences around sink calls (x86)
    uint32_t pulls;                    // callback calls made by SendDataFrom
    int32_t flushRefusedData;          // SendData without force in flush mode
    int32_t flushRefusedPull;          // SendDataFrom in flush mode
    int32_t flushForcedCommand;        // SendCommand with force in flush mode
    uint8_t setup[24];                 // the last page set-up record
    uint8_t formats[16];               // the last plane formats record
    uint32_t badLineRecords;           // plane line records with other counts or nonzero spare fields
    uint32_t badArguments;             // constant arguments (0 or 1) that arrived otherwise
    uint32_t jobCount;
    MsRenderedPage jobs[MS_MAX_JOBS];
    uint32_t getAlignmentCount;
    uint32_t alignmentCount;
    MsAlignment alignments[MS_MAX_ALIGNMENTS];
    int32_t heldCorrection;  // what GetAlignment reports in byte 1
};
#if defined(_WIN64)
// The two printer handles take 8 bytes each; 4 bytes of padding at the end.
static_assert(sizeof(MsRendererReport) == 6 * 4 + 64 + MS_SCP_POSITIONS * 4 + 6 * 4 + MS_SINK_SLOTS * 4 + 7 * 4 + 40 +
                                              3 * 4 + MS_MAX_JOBS * sizeof(MsRenderedPage) + 2 * 4 +
                                              MS_MAX_ALIGNMENTS * 4 + 4 + 4,
              "MsRendererReport layout");
#else
static_assert(sizeof(MsRendererReport) == 5 * 4 + 64 + MS_SCP_POSITIONS * 4 + 5 * 4 + MS_SINK_SLOTS * 4 + 7 * 4 + 40 +
                                              3 * 4 + MS_MAX_JOBS * sizeof(MsRenderedPage) + 2 * 4 +
                                              MS_MAX_ALIGNMENTS * 4 + 4,
              "MsRendererReport layout");
#endif

// Exports of mshost.dll (plain names, __stdcall).
typedef int32_t(__stdcall* MsHostInitFn)(const MsHostConfig* config);
typedef int32_t(__stdcall* MsHostRunSheetFn)();
typedef int32_t(__stdcall* MsHostDeInitFn)();
typedef const MsHostReport*(__stdcall* MsHostGetReportFn)();
typedef void*(__stdcall* MsCreateBlockFn)();
typedef void(__stdcall* MsDestroyBlockFn)(void* block);
typedef void(__stdcall* MsDriveBlockFn)(void* block, MsBlockDrive* out);

// Export of msscp.dll besides "BuildSCPManager".
typedef const MsRendererReport*(__stdcall* GetRendererReportFn)();

// The correction msscp.dll reports through GetAlignment: a negative one, so
// that a sign lost on the way shows.
enum { MS_HELD_CORRECTION = -5 };
