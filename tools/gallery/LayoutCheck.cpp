/*
 * Finds layout faults in a live dialog by measuring its windows rather than its template.
 * LayoutProblems takes a snapshot of the visible direct children, with rectangles in the dialog's
 * client coordinates, then tests each one against the dialog's edges, its own text, and the
 * controls after it in the list. Text is measured by drawing it off-screen in the control's font
 * and looking for the last inked column. The problems gather in one list of lines, in the order
 * they are found.
 */
#include "LayoutCheck.h"

#include <cwchar>

namespace {

struct Control {
    HWND window;
    int id;
    std::wstring className;
    LONG style;
    RECT rect;  // in the dialog's client coordinates
    std::wstring text;
};

std::wstring TextOf(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    // The buffer has one extra place for the terminating null; the text is then cut to the count
    // really copied, which leaves the null out.
    text.resize(GetWindowTextW(window, &text[0], length + 1));
    return text;
}

std::vector<Control> ControlsOf(HWND dialog)
{
    std::vector<Control> controls;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // IsWindowVisible also looks at the parents, so a dialog that is itself hidden yields no
        // controls and therefore no problems.
        if (!IsWindowVisible(child))
            continue;
        Control c{child, GetDlgCtrlID(child), {}, GetWindowLongW(child, GWL_STYLE), {}, TextOf(child)};
        wchar_t name[32] = {};
        GetClassNameW(child, name, 32);
        c.className = name;
        GetWindowRect(child, &c.rect);
        // Two points make one rectangle: both corners move from screen to client coordinates in
        // place.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&c.rect), 2);
        controls.push_back(c);
    }
    return controls;
}

bool IsClass(const Control& c, const wchar_t* name)
{
    return _wcsicmp(c.className.c_str(), name) == 0;
}

bool IsGroupBox(const Control& c)
{
    // The button type is a number in the low bits, not a set of flags, so it is masked out and
    // compared whole.
    return IsClass(c, L"Button") && (c.style & BS_TYPEMASK) == BS_GROUPBOX;
}

// The room the control's text takes in its own font, laid out as the control
// lays it out (wrapped at `width`, or on one line): the height of its lines
// and the width its letters reach when drawn. The width is read from the
// drawing, since Wine 8 reports text about an eighth wider than it draws it.
SIZE TextExtent(const Control& c, int width, bool wrap)
{
    const UINT layout = DT_EXPANDTABS | (wrap ? DT_WORDBREAK : DT_SINGLELINE);
    auto font = reinterpret_cast<HFONT>(SendMessageW(c.window, WM_GETFONT, 0, 0));
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    RECT lines = {0, 0, width, 0};
    DrawTextW(dc, c.text.c_str(), -1, &lines, DT_CALCRECT | layout);

    // Leaves spare room to the right so that letters drawn past the box still land on the canvas
    // and are counted. With a width of 100 and a calculated width of 130 the canvas is 276 pixels
    // wide.
    const int canvasWidth = 2 * (lines.right > width ? lines.right : width) + 16;
    const int canvasHeight = lines.bottom + 16;
    HBITMAP canvas = CreateCompatibleBitmap(screen, canvasWidth, canvasHeight);
    HGDIOBJ oldBitmap = SelectObject(dc, canvas);
    RECT all = {0, 0, canvasWidth, canvasHeight};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    RECT box = {0, 0, width, canvasHeight};
    DrawTextW(dc, c.text.c_str(), -1, &box, layout | DT_NOCLIP);
    int reach = 0;
    // Scans each row from the right and stops at the reach found so far, so later rows only look
    // for ink further out. The reach is one past the last inked column: ink up to column 59 gives
    // 60, and no ink gives 0.
    for (int y = 0; y < canvasHeight; ++y)
        for (int x = canvasWidth - 1; x >= reach; --x)
            if (GetPixel(dc, x, y) != RGB(255, 255, 255)) {
                reach = x + 1;
                break;
            }

    SelectObject(dc, oldBitmap);
    // The canvas can be deleted only once it is out of the DC. The font belongs to the control and
    // is merely deselected.
    DeleteObject(canvas);
    if (oldFont)
        SelectObject(dc, oldFont);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return SIZE{reach, lines.bottom};
}

std::string Name(const Control& c)
{
    return "control " + std::to_string(c.id);
}

void CheckText(const Control& c, std::vector<std::string>& problems)
{
    if (c.text.empty())
        return;
    RECT client = {};
    GetClientRect(c.window, &client);
    const LONG width = client.right;
    const LONG height = client.bottom;
    if (IsClass(c, L"Static")) {
        const LONG type = c.style & SS_TYPEMASK;
        if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP)
            return;
        // Wrapped text can still be too wide, when a single word is longer than the line.
        const SIZE need = TextExtent(c, width, type != SS_LEFTNOWORDWRAP);
        if (need.cx > width || need.cy > height)
            problems.push_back(Name(c) + ": its text needs " + std::to_string(need.cx) + " x " +
                               std::to_string(need.cy) + " pixels, the control has " + std::to_string(width) + " x " +
                               std::to_string(height));
        return;
    }
    if (IsClass(c, L"Button")) {
        const LONG type = c.style & BS_TYPEMASK;
        const SIZE need = TextExtent(c, width, false);
        // A push button draws a frame and a focus rectangle around its text;
        // a group box puts its caption after a short gap at either end.
        const LONG margin = type == BS_GROUPBOX ? 2 * GetSystemMetrics(SM_CXEDGE) : 4 * GetSystemMetrics(SM_CXEDGE);
        // With an edge of 2 pixels a push button needs 8 more than its letters and a group box 4,
        // so 60 pixels of text ask for 68 or 64. The height of a group box is not compared, since
        // its caption sits on the frame.
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_GROUPBOX) {
            if (need.cx + margin > width || (type != BS_GROUPBOX && need.cy > height))
                problems.push_back(Name(c) + ": its text needs " + std::to_string(need.cx + margin) + " x " +
                                   std::to_string(need.cy) + " pixels, the control has " + std::to_string(width) +
                                   " x " + std::to_string(height));
        }
    }
}

// Shared edges count as inside.
bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

}  // namespace

std::vector<std::string> LayoutProblems(HWND dialog)
{
    std::vector<std::string> problems;
    RECT client = {};
    GetClientRect(dialog, &client);
    const std::vector<Control> controls = ControlsOf(dialog);
    for (size_t i = 0; i < controls.size(); ++i) {
        const Control& a = controls[i];
        if (!Inside(a.rect, client))
            problems.push_back(Name(a) + " reaches outside the dialog");
        CheckText(a, problems);
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const Control& b = controls[j];
            RECT common = {};
            // Rectangles that merely touch have no common area and pass.
            if (!IntersectRect(&common, &a.rect, &b.rect))
                continue;
            if (IsGroupBox(a) || IsGroupBox(b)) {
                const Control& box = IsGroupBox(a) ? a : b;
                const Control& other = IsGroupBox(a) ? b : a;
                // A control may lie wholly within a group box. When both are group boxes, `a` is
                // taken as the box, so the second test accepts the nesting the other way round,
                // with `a` inside `b`.
                if (!Inside(other.rect, box.rect) && !(IsGroupBox(other) && Inside(box.rect, other.rect)))
                    problems.push_back(Name(other) + " crosses the frame of group box " + Name(box));
            } else {
                problems.push_back(Name(a) + " and " + Name(b) + " overlap");
            }
        }
    }
    return problems;
}
