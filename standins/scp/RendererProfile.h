#pragma once
#include <windows.h>

#include <cstdint>

// What the renderer takes from its data DLL: resource RCDATA 1, a fixed
// little-endian record. The DLL is found in the printer driver's directory by
// the file name the driver's settings give.
#pragma pack(push, 1)
struct RendererProfile {
    char magic[4];            // "RSCP"
    uint16_t profileVersion;  // 1
    uint16_t jobVersion;      // the version JOB_START announces
    uint16_t bandLines;       // most lines one RASTER command carries (1..1024)
    uint16_t reserved;
    wchar_t alignmentValue[32];  // printer data value that keeps the corrections
};
#pragma pack(pop)
static_assert(sizeof(RendererProfile) == 76, "the data DLL's record is 76 bytes");

// Reads the profile from the data DLL named dataDll in the driver directory of
// printer. False when the DLL, the resource or a sound record is missing.
bool LoadRendererProfile(HANDLE printer, const wchar_t* dataDll, RendererProfile* profile);
