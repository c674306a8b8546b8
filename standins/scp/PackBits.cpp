/*
 * Encodes a row in one forward pass, switching between runs of equal bytes and literal stretches,
 * each at most 128 bytes long.
 */
#include "PackBits.h"

#include <cstring>

size_t PackBits(const uint8_t* row, size_t length, uint8_t* out)
{
    size_t in = 0;
    size_t written = 0;
    while (in < length) {
        size_t run = 1;
        while (in + run < length && run < 128 && row[in + run] == row[in])
            ++run;
        if (run >= 2) {
            // The count byte goes from 255 for two equal bytes down to 129 for 128, clear of the 0
            // to 127 that literals use.
            out[written++] = static_cast<uint8_t>(257 - run);
            out[written++] = row[in];
            in += run;
            continue;
        }
        // Literal bytes up to the next pair of equal bytes, which a run
        // encodes more tightly.
        size_t start = in;
        size_t literal = 0;
        while (in < length && literal < 128 && !(in + 1 < length && row[in] == row[in + 1])) {
            ++in;
            ++literal;
        }
        out[written++] = static_cast<uint8_t>(literal - 1);
        std::memcpy(out + written, row + start, literal);
        written += literal;
    }
    return written;
}
