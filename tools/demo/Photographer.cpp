/*
 * Takes a photo of a window when the first click on one of its push buttons leaves the message
 * queue. OnMessage picks out those clicks and reaches the object through current, as a hook
 * procedure gets no pointer of its own; OnClick paints, names and saves the window and adds a
 * Photo to the list. The guard covers both lists, so Photos can be called from another thread.
 */
#include "Photographer.h"

#include <algorithm>
#include <string>

#include "ProgramOutput.h"
#include "WindowBitmap.h"

Photographer* Photographer::current = nullptr;

namespace {

bool IsPushButton(HWND window)
{
    wchar_t kind[16] = {};
    if (!GetClassNameW(window, kind, 16) || lstrcmpiW(kind, L"Button") != 0)
        return false;
    // The button type is a number in the low bits, not a set of flags, so it is masked and
    // compared whole.
    const LONG type = GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

std::wstring TitleOf(HWND window)
{
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    return title;
}

}  // namespace

Photographer::Photographer(DWORD threadId, const std::wstring& photoFolder, Namer photoNamer)
    : folder(photoFolder), namer(std::move(photoNamer)), hook(nullptr)
{
    InitializeCriticalSection(&guard);
    // A second photographer stays without a hook, and Hooked() tells the caller.
    if (current)
        return;
    current = this;
    hook = SetWindowsHookExW(WH_GETMESSAGE, &Photographer::OnMessage, nullptr, threadId);
    if (!hook)
        current = nullptr;
}

Photographer::~Photographer()
{
    if (hook) {
        UnhookWindowsHookEx(hook);
        current = nullptr;
    }
    DeleteCriticalSection(&guard);
}

std::vector<Photographer::Photo> Photographer::Photos() const
{
    EnterCriticalSection(&guard);
    std::vector<Photo> copy = photos;
    LeaveCriticalSection(&guard);
    return copy;
}

LRESULT CALLBACK Photographer::OnMessage(int code, WPARAM wParam, LPARAM lParam)
{
    // A message that is only peeked at stays in the queue and comes by again; waiting for
    // PM_REMOVE acts on it once.
    if (code == HC_ACTION && wParam == PM_REMOVE && current) {
        const MSG* message = reinterpret_cast<const MSG*>(lParam);
        if (message->message == BM_CLICK && message->hwnd && IsPushButton(message->hwnd))
            current->OnClick(message->hwnd);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void Photographer::OnClick(HWND button)
{
    const HWND window = GetAncestor(button, GA_ROOT);
    EnterCriticalSection(&guard);
    const bool seen = std::find(photographed.begin(), photographed.end(), window) != photographed.end();
    const int sequence = static_cast<int>(photographed.size()) + 1;
    // Noted before the photo is taken, so a photo that fails is not tried again.
    if (!seen)
        photographed.push_back(window);
    // Released before the painting and saving, so that Photos does not have to wait for them.
    LeaveCriticalSection(&guard);
    if (seen || !window)
        return;

    // Posted clicks come before painting; paint now so that the photo shows
    // the window as it would stand once the thread had been idle.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);

    Photo photo;
    photo.title = TitleOf(window);
    photo.name = namer(window, sequence);
    photo.file = folder + L"\\" + photo.name + L".bmp";
    SaveWindowBitmap(window, photo.file, &photo.problem);
    WriteOutput(L"demo: \"" + photo.title + L"\" is on the screen; " +
                (photo.problem.empty() ? L"photographed as " + photo.name : L"its photo failed: " + photo.problem) +
                L"\n");
    // Failed photos are listed too, with their problem filled in.
    EnterCriticalSection(&guard);
    photos.push_back(photo);
    LeaveCriticalSection(&guard);
}
