#pragma once
#include <windows.h>

#include <string>
#include <vector>

// What a dialog template in memory says, read from either layout
// (DLGTEMPLATE or DLGTEMPLATEEX), so that tests can check dialogs as the
// dialog manager will see them.
enum class ControlKind {
    GroupBox,
    Text,
    CentredText,
    PushButton,
    DefaultPushButton,
    RadioButton,
    AutoRadioButton,
    Picture,
    Icon,
    BlackFrame,
    Other,
};

struct DialogControl {
    DWORD id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD classAtom = 0;      // 0 when the class is named
    std::wstring className;  // upper case when named
    WORD textOrdinal = 0;    // a resource id given instead of a text
    std::wstring text;

    ControlKind Kind() const;
};

struct DialogInfo {
    bool extended = false;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring title;
    WORD pointSize = 0;
    std::wstring font;
    std::vector<DialogControl> controls;

    const DialogControl* Find(DWORD id) const;
};

DialogInfo ParseDialogTemplate(const void* dialogTemplate);
const char* KindName(ControlKind kind);
