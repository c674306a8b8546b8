#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <vector>

// A bitmap's pixels as the tests compare them: 32-bit blue, green, red, unused;
// rows top-down.
struct BitmapPixels {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;  // of the bitmap itself
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Empty (width 0) when the handle is not a bitmap.
BitmapPixels ReadBitmapPixels(HBITMAP bitmap);
// Bitmap `id` of `module` exactly as stored.
BitmapPixels ReadBitmapResource(HMODULE module, int id);

// The mean blue, green and red of each quarter of a picture (top left, top
// right, bottom left, bottom right), weighting every pixel by its share of the
// quarter so that pictures of different sizes compare.
using QuarterMeans = std::array<std::array<double, 3>, 4>;
QuarterMeans MeansOfQuarters(const BitmapPixels& picture);
// The largest difference of one channel of one quarter.
double LargestDifference(const QuarterMeans& a, const QuarterMeans& b);
