#pragma once
#include <cstdint>

// Scales a picture of 32-bit pixels (blue, green, red and an unused byte, rows
// top-down without padding) to another size by area averaging: each target
// pixel is the mean of the source area under it, every source pixel weighted by
// the part of it that lies inside. Downscaling keeps each detail's share of the
// colour instead of dropping rows and columns; upscaling blends only where two
// source pixels meet. The unused byte of the target is 0. Sizes must be positive.
void AreaResample(const uint32_t* source, int sourceWidth, int sourceHeight, uint32_t* target, int targetWidth,
                  int targetHeight);
