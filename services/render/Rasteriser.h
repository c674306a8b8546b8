#pragma once
#include <windows.h>

#include <cstdint>

#include "render/ScpManager.h"
#include "support/MemBlock.h"

class CResourceModule;

// The rasteriser draws the alignment patterns line by line into eight plane
// buffers and hands each line to the SCP manager. Planes 0 and 1 are the upper
// and lower 600-dpi black rows of one 300-dpi line (600 bytes each); planes 2
// to 7 are 300-dpi colour bit planes (300 bytes), of which the patterns use 4
// and 5. The most significant bit of a byte is the leftmost pixel.

constexpr unsigned PLANE_BYTES = 600;
constexpr unsigned BLACK_BYTES = 600;
constexpr unsigned COLOUR_BYTES = 300;

// A glyph image is missing, too short for its layout, or lacks a glyph asked for.
constexpr int RASTER_E_GLYPHS = -8;

using Planes = uint8_t* const*;

int LockPlanes(uint8_t** addresses, CMemBlock* blocks, int count);
void ReleasePlanes(CMemBlock* blocks, int count);

// The eight line buffers of one page program, allocated zeroed and locked for
// the program's duration.
class PlaneSet final {
public:
    PlaneSet();
    ~PlaneSet();
    PlaneSet(const PlaneSet&) = delete;
    PlaneSet& operator=(const PlaneSet&) = delete;

    // Whether every plane got its memory: the programs draw only then.
    bool Complete() const;

    CMemBlock blocks[SCP_PLANE_COUNT];
    uint8_t* planes[SCP_PLANE_COUNT];
};

int SendPlaneLine(IScpManager* manager, Planes planes, int count = SCP_PLANE_COUNT, unsigned wideBytes = BLACK_BYTES,
                  unsigned narrowBytes = COLOUR_BYTES);
void ClearPlanes(Planes planes, int count = SCP_PLANE_COUNT);

int DrawSetA(IScpManager* manager, Planes planes, int skipMode);
int DrawSetB(IScpManager* manager, Planes planes);
int DrawSetC(IScpManager* manager, Planes planes);
int DrawDottedRule(IScpManager* manager, Planes planes);
// Labels 1..count from image 297 (numbers) or glyphs 0..count-1 from image 298
// (letters), each behind the glyph prefixIndex of prefixImage when that is not 0.
int DrawLabelRow(IScpManager* manager, Planes planes, int prefixImage, int prefixIndex, int labelImage, int count,
                 CResourceModule* resources);
int DrawAccuracyPattern(IScpManager* manager, Planes planes);
