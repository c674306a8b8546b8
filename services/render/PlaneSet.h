#pragma once
#include <cstdint>

#include "render/ScpManager.h"
#include "support/ByteHelpers.h"
#include "support/MemBlock.h"

// The eight line buffers the rasteriser draws into. Planes 0 and 1 are the
// upper and lower 600-dpi black rows of one 300-dpi line (600 bytes each);
// planes 2 to 7 are 300-dpi colour bit planes (300 bytes), of which the
// patterns use 4 and 5. The most significant bit of a byte is the leftmost
// pixel.
constexpr unsigned PLANE_BYTES = 600;
constexpr unsigned BLACK_BYTES = 600;
constexpr unsigned COLOUR_BYTES = 300;

using Planes = uint8_t* const*;

int LockPlanes(uint8_t** addresses, CMemBlock* blocks, int count);
void ReleasePlanes(CMemBlock* blocks, int count);

// The line buffers of one rendered job, allocated zeroed and locked for the
// job's duration. Drawing goes through Fill and Copy, which skip a plane
// without memory and remember how far each plane was drawn, so that Clear
// zeroes only those bytes instead of all 4800.
class PlaneSet final {
public:
    PlaneSet();
    ~PlaneSet();
    PlaneSet(const PlaneSet&) = delete;
    PlaneSet& operator=(const PlaneSet&) = delete;

    // Whether every plane got its memory: the programs draw only then.
    bool Complete() const;

    void Fill(int plane, unsigned at, unsigned count, int value)
    {
        FillBytes(At(plane, at), count, value);
        Drawn(plane, at, count);
    }
    void Copy(int plane, unsigned at, const uint8_t* source, unsigned count)
    {
        CopyBytes(source, At(plane, at), count);
        Drawn(plane, at, count);
    }
    // Blank planes again.
    void Clear();

    CMemBlock blocks[SCP_PLANE_COUNT];
    uint8_t* planes[SCP_PLANE_COUNT];

private:
    uint8_t* At(int plane, unsigned offset) const { return planes[plane] ? planes[plane] + offset : nullptr; }
    void Drawn(int plane, unsigned at, unsigned count)
    {
        if (at < drawnFrom[plane])
            drawnFrom[plane] = at;
        if (at + count > drawnTo[plane])
            drawnTo[plane] = at + count;
    }

    // Bytes drawnFrom to drawnTo of a plane may hold ink; the rest is zero.
    unsigned drawnFrom[SCP_PLANE_COUNT];
    unsigned drawnTo[SCP_PLANE_COUNT];
};
