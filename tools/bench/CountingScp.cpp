/*
 * Tallies raster lines and their plane bytes, and reports every alignment as zero.
 */
#include "CountingScp.h"

int __thiscall CountingScp::WriteRasterLine(const PlaneLineRecord* planes, int)
{
    ++lines;
    for (int p = 0; p < SCP_PLANE_COUNT; ++p) {
        planeBytes += planes[p].byteCount;
        // Reads the middle byte of each plane.
        checksum += planes[p].bytes[planes[p].byteCount / 2];
    }
    return 0;
}

int __thiscall CountingScp::GetAlignment(uint8_t* record)
{
    for (int i = 0; i < 4; ++i)
        record[i] = 0;
    return 0;
}
