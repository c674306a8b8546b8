/*
 * Encodes raster rows as PackBits and checks packet framing.
 */
#include "PrinterLanguage.h"

uint32_t PackRow(const uint8_t* row, uint32_t width, uint8_t* out)
{
    uint32_t in = 0;
    uint32_t written = 0;
    while (in < width) {
        uint32_t run = 1;
        while (in + run < width && run < 128 && row[in + run] == row[in])
            ++run;
        // Three bytes of 0xAA become 254, 0xAA. The cap of 128 keeps the run code at 129 or above,
        // clear of literal codes, which are 0 to 127.
        if (run >= 2) {
            out[written++] = static_cast<uint8_t>(257 - run);
            out[written++] = row[in];
            in += run;
            continue;
        }
        // Literal bytes up to the next repeat or 128 bytes.
        uint32_t start = in;
        while (in < width && in - start < 128 && !(in + 1 < width && row[in] == row[in + 1]))
            ++in;
        uint32_t count = in - start;
        // The code is one less than the count: 3 literal bytes are preceded by 2.
        out[written++] = static_cast<uint8_t>(count - 1);
        memcpy(out + written, row + start, count);
        written += count;
    }
    return written;
}

bool IsPacketHeader(const uint8_t* header, uint8_t type, uint32_t length)
{
    return header[0] == PACKET_MARK && header[1] == type && header[2] == static_cast<uint8_t>(length >> 8) &&
           header[3] == static_cast<uint8_t>(length);
}
