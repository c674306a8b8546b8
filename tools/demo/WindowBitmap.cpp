/*
 * Takes a picture of a window by blitting from its own device context into a memory bitmap, then
 * writing that memory out behind the two bitmap headers. SaveWindowBitmap runs straight through,
 * and the first step that fails sets the problem text and ends it. Small owner classes hold the
 * device contexts, the bitmap and the file handle, so an early return gives back what was acquired
 * so far. The file is created after the copy, so a failed copy leaves a file already at that path
 * untouched.
 */
#include "WindowBitmap.h"

namespace {

// The window's own device context, released on every way out.
class WindowDc {
public:
    explicit WindowDc(HWND owner) : window(owner), dc(GetWindowDC(owner)) {}
    ~WindowDc()
    {
        if (dc)
            ReleaseDC(window, dc);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC Get() const { return dc; }

private:
    HWND window;
    HDC dc;
};

// A memory DC with a DIB section selected into it.
class DibCanvas {
public:
    DibCanvas(HDC like, const BITMAPINFO& info) : dc(CreateCompatibleDC(like)), bitmap(nullptr), old(nullptr)
    {
        bitmap = CreateDIBSection(like, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (dc && bitmap)
            old = SelectObject(dc, bitmap);
    }
    // Takes the bitmap out of the DC before deleting it, since GDI does not delete a bitmap that
    // is still selected; the DC goes last.
    ~DibCanvas()
    {
        if (old)
            SelectObject(dc, old);
        if (bitmap)
            DeleteObject(bitmap);
        if (dc)
            DeleteDC(dc);
    }
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;
    // A bitmap can only have been selected if both it and the DC were made, so this one test
    // covers the whole constructor.
    bool Ready() const { return old != nullptr; }
    HDC Dc() const { return dc; }
    const void* Bits() const { return bits; }

private:
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    void* bits = nullptr;
};

class OutputFile {
public:
    explicit OutputFile(const std::wstring& path)
        : handle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr))
    {}
    ~OutputFile()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    bool IsOpen() const { return handle != INVALID_HANDLE_VALUE; }
    bool Write(const void* data, DWORD size)
    {
        DWORD written = 0;
        return WriteFile(handle, data, size, &written, nullptr) && written == size;
    }

private:
    HANDLE handle;
};

// Reads the last error, so call it straight after the failing function, before another call can
// replace the code.
std::wstring Failed(const wchar_t* what)
{
    return std::wstring(what) + L" (error " + std::to_wstring(GetLastError()) + L")";
}

}  // namespace

bool SaveWindowBitmap(HWND window, const std::wstring& path, std::wstring* problem)
{
    RECT frame = {};
    if (!GetWindowRect(window, &frame)) {
        *problem = Failed(L"the window has no rectangle");
        return false;
    }
    const LONG width = frame.right - frame.left;
    const LONG height = frame.bottom - frame.top;
    if (width <= 0 || height <= 0) {
        *problem = L"the window is empty";
        return false;
    }

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up, as bitmap files keep their rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // Rows are padded to a multiple of four bytes: a width of 101 needs 303 bytes and gets a
    // stride of 304, so a height of 50 makes an image of 15200 bytes.
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    const DWORD imageSize = stride * static_cast<DWORD>(height);
    info.bmiHeader.biSizeImage = imageSize;

    const WindowDc source(window);
    if (!source.Get()) {
        *problem = Failed(L"the window has no device context");
        return false;
    }
    const DibCanvas canvas(source.Get(), info);
    if (!canvas.Ready()) {
        *problem = Failed(L"no bitmap for the photo");
        return false;
    }
    if (!BitBlt(canvas.Dc(), 0, 0, width, height, source.Get(), 0, 0, SRCCOPY)) {
        *problem = Failed(L"the window cannot be copied");
        return false;
    }
    // GDI may still hold the blit in its batch, and the pixels are read straight from memory
    // below.
    GdiFlush();

    BITMAPFILEHEADER header = {};
    header.bfType = 0x4D42;  // "BM"
    header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    header.bfSize = header.bfOffBits + imageSize;
    OutputFile file(path);
    if (!file.IsOpen()) {
        *problem = Failed(L"cannot create the photo file");
        return false;
    }
    if (!file.Write(&header, sizeof(header)) || !file.Write(&info.bmiHeader, sizeof(info.bmiHeader)) ||
        !file.Write(canvas.Bits(), imageSize)) {
        *problem = Failed(L"cannot write the photo file");
        return false;
    }
    return true;
}
