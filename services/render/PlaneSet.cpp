/*
 * Provides the zeroed line buffers of a job and blanks them between drawings, using the byte range
 * that Fill and Copy record for each plane.
 */
#include "render/PlaneSet.h"

int LockPlanes(uint8_t** addresses, CMemBlock* blocks, int count)
{
    int locked = 0;
    for (int i = 0; i < count; ++i) {
        addresses[i] = nullptr;
        // Alloc reports success as 0; after a failure the address stays null, which Complete later
        // detects.
        if (blocks[i].Alloc(PLANE_BYTES, MB_ZEROINIT) == 0)
            addresses[i] = static_cast<uint8_t*>(blocks[i].Lock());
        if (addresses[i])
            ++locked;
    }
    return locked;
}

void ReleasePlanes(CMemBlock* blocks, int count)
{
    for (int i = 0; i < count; ++i) {
        blocks[i].Unlock();
        blocks[i].Free();
    }
}

PlaneSet::PlaneSet()
{
    LockPlanes(planes, blocks, SCP_PLANE_COUNT);
    for (int i = 0; i < SCP_PLANE_COUNT; ++i) {
        // An empty range has its start above its end, so the first drawing sets both limits.
        drawnFrom[i] = PLANE_BYTES;
        drawnTo[i] = 0;
    }
}

PlaneSet::~PlaneSet()
{
    ReleasePlanes(blocks, SCP_PLANE_COUNT);
}

bool PlaneSet::Complete() const
{
    for (uint8_t* plane : planes) {
        if (!plane)
            return false;
    }
    return true;
}

void PlaneSet::Clear()
{
    // Bars at bytes 530 to 569 leave the range 530 to 570, so 40 bytes are zeroed here.
    for (int i = 0; i < SCP_PLANE_COUNT; ++i) {
        if (drawnFrom[i] < drawnTo[i])
            ZeroBytes(At(i, drawnFrom[i]), drawnTo[i] - drawnFrom[i]);
        drawnFrom[i] = PLANE_BYTES;
        drawnTo[i] = 0;
    }
}
