#include "resources/AreaResample.h"

#include <algorithm>
#include <vector>

namespace {

// On one axis, target pixel t covers source positions [t * S / T, (t + 1) * S / T).
// Counted in units of 1/T source pixel, source pixel i covers [i * T, (i + 1) * T)
// and target pixel t covers [t * S, (t + 1) * S): every overlap is a whole number
// and the weights of one target pixel add up to S exactly.
struct Span {
    int first;  // first source pixel
    std::vector<uint32_t> weights;
};

std::vector<Span> Spans(int sourceSize, int targetSize)
{
    const int64_t S = sourceSize;
    const int64_t T = targetSize;
    std::vector<Span> spans(targetSize);
    for (int64_t t = 0; t < T; ++t) {
        const int64_t begin = t * S;
        const int64_t end = begin + S;
        Span& span = spans[t];
        span.first = static_cast<int>(begin / T);
        for (int64_t i = span.first; i * T < end; ++i)
            span.weights.push_back(static_cast<uint32_t>(std::min(end, (i + 1) * T) - std::max(begin, i * T)));
    }
    return spans;
}

constexpr int kChannels = 3;
// The horizontal pass keeps 8 bits below the point, so that rounding happens once, at the end.
constexpr int kFraction = 8;

uint32_t Channel(uint32_t pixel, int c)
{
    return pixel >> (8 * c) & 0xFF;
}

}  // namespace

void AreaResample(const uint32_t* source, int sourceWidth, int sourceHeight, uint32_t* target, int targetWidth,
                  int targetHeight)
{
    const std::vector<Span> across = Spans(sourceWidth, targetWidth);
    const std::vector<Span> down = Spans(sourceHeight, targetHeight);

    // Rows scaled across, each channel in fixed point.
    std::vector<uint32_t> rows(static_cast<size_t>(sourceHeight) * targetWidth * kChannels);
    for (int y = 0; y < sourceHeight; ++y) {
        const uint32_t* in = source + static_cast<size_t>(y) * sourceWidth;
        uint32_t* out = &rows[static_cast<size_t>(y) * targetWidth * kChannels];
        for (int x = 0; x < targetWidth; ++x) {
            const Span& span = across[x];
            for (int c = 0; c < kChannels; ++c) {
                uint64_t sum = 0;
                for (size_t k = 0; k < span.weights.size(); ++k)
                    sum += static_cast<uint64_t>(span.weights[k]) * Channel(in[span.first + k], c);
                out[x * kChannels + c] =
                    static_cast<uint32_t>(((sum << kFraction) + sourceWidth / 2) / static_cast<uint64_t>(sourceWidth));
            }
        }
    }

    const uint64_t divisor = static_cast<uint64_t>(sourceHeight) << kFraction;
    for (int y = 0; y < targetHeight; ++y) {
        const Span& span = down[y];
        uint32_t* out = target + static_cast<size_t>(y) * targetWidth;
        for (int x = 0; x < targetWidth; ++x) {
            uint32_t pixel = 0;
            for (int c = 0; c < kChannels; ++c) {
                uint64_t sum = 0;
                for (size_t k = 0; k < span.weights.size(); ++k)
                    sum += static_cast<uint64_t>(span.weights[k]) *
                           rows[(static_cast<size_t>(span.first + k) * targetWidth + x) * kChannels + c];
                pixel |= static_cast<uint32_t>(std::min<uint64_t>((sum + divisor / 2) / divisor, 0xFF)) << (8 * c);
            }
            out[x] = pixel;
        }
    }
}
