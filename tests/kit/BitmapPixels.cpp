/*
 * Reads bitmaps into one common 32-bit layout, whatever their own colour depth, and reduces them
 * to average colours so that pictures of different sizes can be compared. A resource is loaded and
 * passed through the same reader as a bare handle. The averages of two pictures then give a single
 * number, their largest channel difference.
 */
#include "BitmapPixels.h"

#include <algorithm>
#include <cmath>

BitmapPixels ReadBitmapPixels(HBITMAP bitmap)
{
    BitmapPixels result;
    BITMAP shape = {};
    if (!bitmap || !GetObjectW(bitmap, sizeof(shape), &shape) || shape.bmWidth <= 0 || shape.bmHeight <= 0)
        return result;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = shape.bmWidth;
    // A negative height asks GetDIBits for top-down rows, so index 0 is the top left pixel.
    info.bmiHeader.biHeight = -shape.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Rows of 32-bit pixels need no padding, so width times height is the exact size.
    std::vector<uint32_t> pixels(static_cast<size_t>(shape.bmWidth) * shape.bmHeight);
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, bitmap, 0, shape.bmHeight, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rows != shape.bmHeight)
        return result;
    result.width = shape.bmWidth;
    result.height = shape.bmHeight;
    result.bitsPerPixel = shape.bmBitsPixel;
    result.pixels = std::move(pixels);
    // The fourth byte carries no colour; clearing it lets equal colours compare as equal numbers.
    for (uint32_t& p : result.pixels)
        p &= 0xFFFFFF;
    return result;
}

BitmapPixels ReadBitmapResource(HMODULE module, int id)
{
    // LR_CREATEDIBSECTION keeps the stored colour format instead of converting to the display's,
    // so bitsPerPixel tells the resource's own depth.
    auto bitmap =
        static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    BitmapPixels result = ReadBitmapPixels(bitmap);
    if (bitmap)
        DeleteObject(bitmap);
    return result;
}

QuarterMeans MeansOfQuarters(const BitmapPixels& picture)
{
    QuarterMeans sums = {};
    std::array<double, 4> weights = {};
    const double midX = picture.width / 2.0;
    const double midY = picture.height / 2.0;
    for (int y = 0; y < picture.height; ++y) {
        // The share of this row above the middle line, and of the column left of it.
        const double top = std::clamp(midY - y, 0.0, 1.0);
        for (int x = 0; x < picture.width; ++x) {
            // With width 3 the middle is 1.5: column 0 counts fully as left, column 1 half and
            // column 2 not at all.
            const double left = std::clamp(midX - x, 0.0, 1.0);
            const double share[4] = {top * left, top * (1 - left), (1 - top) * left, (1 - top) * (1 - left)};
            const uint32_t p = picture.At(x, y);
            for (int q = 0; q < 4; ++q) {
                weights[q] += share[q];
                for (int c = 0; c < 3; ++c)
                    sums[q][c] += share[q] * (p >> (8 * c) & 0xFF);
            }
        }
    }
    // Dividing by the summed shares makes the mean independent of size; an empty picture has no
    // weight and gives zeros.
    for (int q = 0; q < 4; ++q)
        for (int c = 0; c < 3; ++c)
            sums[q][c] = weights[q] > 0 ? sums[q][c] / weights[q] : 0;
    return sums;
}

double LargestDifference(const QuarterMeans& a, const QuarterMeans& b)
{
    double largest = 0;
    for (int q = 0; q < 4; ++q)
        for (int c = 0; c < 3; ++c)
            largest = std::max(largest, std::fabs(a[q][c] - b[q][c]));
    return largest;
}
