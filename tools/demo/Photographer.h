#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Photographs the windows of one thread as a person sees them just before
// pressing one of their buttons. A WH_GETMESSAGE hook on that thread sees each
// BM_CLICK posted to a push button as the thread takes it from its queue
// (that is how the scripted user presses); the button's top-level window is
// then brought up to date, painted on its own thread, and copied into a bitmap
// file, before the click takes effect. Each window is photographed once, at
// its first press; radio buttons only change what the later photo shows.
// One photographer at a time.
class Photographer {
public:
    // The file name, without folder and extension, for a window's photo.
    using Namer = std::function<std::wstring(HWND window, int sequence)>;

    struct Photo {
        std::wstring file;     // full path of the bitmap file
        std::wstring title;    // the window's title
        std::wstring name;     // what the namer called it
        std::wstring problem;  // empty when the photo was saved
    };

    Photographer(DWORD threadId, const std::wstring& folder, Namer namer);
    ~Photographer();
    Photographer(const Photographer&) = delete;
    Photographer& operator=(const Photographer&) = delete;

    bool Hooked() const { return hook != nullptr; }
    std::vector<Photo> Photos() const;

private:
    static LRESULT CALLBACK OnMessage(int code, WPARAM wParam, LPARAM lParam);
    void OnClick(HWND button);

    static Photographer* current;

    std::wstring folder;
    Namer namer;
    HHOOK hook;
    mutable CRITICAL_SECTION guard;
    std::vector<HWND> photographed;
    std::vector<Photo> photos;
};
