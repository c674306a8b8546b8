#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "resources/AreaResample.h"

namespace {

constexpr uint32_t Grey(uint32_t level)
{
    return level << 16 | level << 8 | level;
}

std::vector<uint32_t> Resample(const std::vector<uint32_t>& source, int width, int height, int targetWidth,
                               int targetHeight)
{
    std::vector<uint32_t> target(static_cast<size_t>(targetWidth) * targetHeight, 0xDEADBEEF);
    AreaResample(source.data(), width, height, target.data(), targetWidth, targetHeight);
    return target;
}

TEST(AreaResample, EachTargetPixelIsTheMeanOfTheAreaUnderIt)
{
    const struct {
        const char* what;
        std::vector<uint32_t> source;
        int width, height, targetWidth, targetHeight;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"the same size copies",
         {0x102030, 0x405060, 0x708090, 0xA0B0C0},
         2,
         2,
         2,
         2,
         {0x102030, 0x405060, 0x708090, 0xA0B0C0}},
        {"a checker halved is its mean, rounded", {Grey(0), Grey(255), Grey(255), Grey(0)}, 2, 2, 1, 1, {Grey(128)}},
        // Three to two: the first target pixel covers one and a half source pixels.
        {"three to two across", {Grey(0), Grey(90), Grey(180)}, 3, 1, 2, 1, {Grey(30), Grey(150)}},
        {"three to two down", {Grey(0), Grey(90), Grey(180)}, 1, 3, 1, 2, {Grey(30), Grey(150)}},
        // Two to three: the middle pixel straddles the edge, the outer ones keep their colour.
        {"two to three blends only at the edge", {Grey(0), Grey(255)}, 2, 1, 3, 1, {Grey(0), Grey(128), Grey(255)}},
        {"one pixel fills any size", {0x336699}, 1, 1, 3, 2, std::vector<uint32_t>(6, 0x336699)},
        {"channels stay apart", {0x0000FF, 0x00FF00}, 2, 1, 1, 1, {0x008080}},
        {"the unused byte is cleared", {0xFF000000 | 0x0A0B0C}, 1, 1, 1, 1, {0x0A0B0C}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, Resample(c.source, c.width, c.height, c.targetWidth, c.targetHeight)) << c.what;
    }
}

// The dialogs' sizes: the sources are 240 x 340, the controls from 120 x 170 up.
TEST(AreaResample, KeepsThePictureMeanAtDialogSizes)
{
    const int width = 240;
    const int height = 340;
    std::vector<uint32_t> source(static_cast<size_t>(width) * height);
    uint64_t sums[3] = {};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Fine stripes and blocks: what a filter that drops rows or columns would get wrong.
            const uint32_t blue = (x % 3 == 0) ? 255 : 0;
            const uint32_t green = ((x / 7 + y / 5) % 2) ? 200 : 10;
            const uint32_t red = (y % 2) ? 255 : 0;
            source[static_cast<size_t>(y) * width + x] = red << 16 | green << 8 | blue;
            sums[0] += blue;
            sums[1] += green;
            sums[2] += red;
        }
    const struct {
        int width, height;
    } sizes[] = {{120, 170}, {120, 171}, {140, 210}, {180, 249}, {240, 328}, {300, 425}};
    for (const auto& size : sizes) {
        std::vector<uint32_t> target = Resample(source, width, height, size.width, size.height);
        for (int c = 0; c < 3; ++c) {
            uint64_t sum = 0;
            for (uint32_t p : target)
                sum += p >> (8 * c) & 0xFF;
            const double sourceMean = static_cast<double>(sums[c]) / source.size();
            const double targetMean = static_cast<double>(sum) / target.size();
            EXPECT_NEAR(sourceMean, targetMean, 1.0) << "channel " << c << " at " << size.width << " x " << size.height;
        }
        // Stripes one or two pixels wide turn into an even tone when halved.
        if (size.width == 120 && size.height == 170) {
            for (int y = 0; y < 170; ++y)
                EXPECT_EQ(128u, target[static_cast<size_t>(y) * 120 + 7] >> 16) << "red in row " << y;
        }
    }
}

}  // namespace
