/*
 * Turns a bitmap resource into a 24-bit picture of a requested size. The source is loaded, read
 * out as 32-bit pixels, resampled into a second pixel array and packed into the rows of a new DIB
 * section. Both bitmap headers come from one helper, so row 0 is the top row throughout and
 * nothing has to be flipped. Small owner classes give the GDI handles back on every way out; only
 * a finished picture leaves its owner.
 */
#include "resources/ScaledPicture.h"

#include <cstdint>
#include <vector>

#include "resources/AreaResample.h"
#include "resources/ResourceIds.h"
#include "support/ExceptSetLastErr.h"

namespace {

// Larger than any dialog on any screen; keeps the pixel count far from overflow.
constexpr int kMaxSide = 8192;

class BitmapOwner {
public:
    explicit BitmapOwner(HBITMAP bitmap) : bitmap(bitmap) {}
    ~BitmapOwner()
    {
        if (bitmap)
            DeleteObject(bitmap);
    }
    BitmapOwner(const BitmapOwner&) = delete;
    BitmapOwner& operator=(const BitmapOwner&) = delete;

    HBITMAP Get() const { return bitmap; }
    // Passes ownership to the caller: the destructor then finds null and deletes nothing.
    HBITMAP Release()
    {
        HBITMAP kept = bitmap;
        bitmap = nullptr;
        return kept;
    }

private:
    HBITMAP bitmap;
};

class ScreenDc {
public:
    ScreenDc() : dc(GetDC(nullptr)) {}
    ~ScreenDc()
    {
        if (dc)
            ReleaseDC(nullptr, dc);
    }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;

    HDC Get() const { return dc; }

private:
    HDC dc;
};

BITMAPINFO TopDownInfo(int width, int height, WORD bits)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows top-down; a positive one would mean bottom-up and turn the
    // picture over.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bits;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

HBITMAP LoadSource(HINSTANCE instance, int id)
{
    auto load = [instance](int which) {
        return static_cast<HBITMAP>(
            LoadImageW(instance, MAKEINTRESOURCEW(which), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    };
    // A resource id must fit in 16 bits, so an id above 64535 has no larger source to try. Id 269,
    // for example, tries 1269 first and falls back to 269.
    HBITMAP larger = id + IDB_SOURCE_OFFSET <= 0xFFFF ? load(id + IDB_SOURCE_OFFSET) : nullptr;
    return larger ? larger : load(id);
}

// The source's pixels as 32-bit values, rows top-down.
bool ReadPixels(HBITMAP bitmap, std::vector<uint32_t>& pixels, int& width, int& height)
{
    BITMAP shape = {};
    if (!GetObjectW(bitmap, sizeof(shape), &shape) || shape.bmWidth <= 0 || shape.bmHeight <= 0)
        return false;
    width = shape.bmWidth;
    height = shape.bmHeight;
    pixels.resize(static_cast<size_t>(width) * height);
    BITMAPINFO info = TopDownInfo(width, height, 32);
    ScreenDc screen;
    // GetDIBits returns the number of rows it copied, so a partial read counts as failure. Rows of
    // 32-bit pixels need no padding and fill the vector exactly.
    return screen.Get() && GetDIBits(screen.Get(), bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS) == height;
}

}  // namespace

HBITMAP LoadScaledPicture(HINSTANCE instance, int id, int width, int height)
{
    CLastErrorOnFailure lastError;
    try {
        if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || id <= 0 || id > 0xFFFF)
            return nullptr;
        BitmapOwner source(LoadSource(instance, id));
        std::vector<uint32_t> sourcePixels;
        int sourceWidth = 0;
        int sourceHeight = 0;
        if (!source.Get() || !ReadPixels(source.Get(), sourcePixels, sourceWidth, sourceHeight))
            return nullptr;

        std::vector<uint32_t> scaled(static_cast<size_t>(width) * height);
        AreaResample(sourcePixels.data(), sourceWidth, sourceHeight, scaled.data(), width, height);

        BITMAPINFO info = TopDownInfo(width, height, 24);
        // No file mapping is passed, so this pixel memory belongs to the bitmap and goes when it
        // is deleted.
        void* bits = nullptr;
        BitmapOwner picture(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (!picture.Get() || !bits)
            return nullptr;
        // DIB rows are padded to a multiple of 4 bytes: a width of 5 gives 15 colour bytes and a
        // stride of 16.
        const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
        for (int y = 0; y < height; ++y) {
            BYTE* row = static_cast<BYTE*>(bits) + y * stride;
            const uint32_t* in = &scaled[static_cast<size_t>(y) * width];
            for (int x = 0; x < width; ++x) {
                row[3 * x] = static_cast<BYTE>(in[x]);
                row[3 * x + 1] = static_cast<BYTE>(in[x] >> 8);
                row[3 * x + 2] = static_cast<BYTE>(in[x] >> 16);
            }
        }
        GdiFlush();
        return picture.Release();
    } catch (...) {
        lastError.Caught();
        return nullptr;
    }
}
