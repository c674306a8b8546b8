/*
 * Turns a dialog template in memory, classic or extended, into a plain description of the dialog
 * and its controls. The template is a packed stream of variable-length fields, so a cursor walks
 * it strictly in order, and even unwanted fields must be read or skipped to reach the next one.
 * The two formats differ in field order and width, which is settled once from the first two words.
 * Controls can afterwards be looked up by id and classified by class and style.
 */
#include "DialogTemplate.h"

#include <cwctype>

namespace {

// A cursor over the template that each read moves forward. It knows no length, so it must start at
// a complete template and be driven in the exact order of the fields.
class Reader {
public:
    explicit Reader(const void* start) : at_(static_cast<const BYTE*>(start)) {}

    WORD Word()
    {
        WORD v = *reinterpret_cast<const WORD*>(at_);
        at_ += 2;
        return v;
    }
    DWORD Dword()
    {
        DWORD v = *reinterpret_cast<const DWORD*>(at_);
        at_ += 4;
        return v;
    }
    short Short() { return static_cast<short>(Word()); }
    std::wstring String()
    {
        std::wstring s;
        // The terminating zero is consumed too, which leaves the cursor at the field after the
        // string.
        for (WORD c = Word(); c; c = Word())
            s += static_cast<wchar_t>(c);
        return s;
    }
    // A name or an ordinal: 0 is none, 0xFFFF announces an ordinal.
    void NameOrOrdinal(WORD* ordinal, std::wstring* name)
    {
        // Only peeks, because this word may already be the name's first character. A 0 takes the
        // string path, which consumes it as the terminator and yields an empty name.
        const WORD first = *reinterpret_cast<const WORD*>(at_);
        if (first == 0xFFFF) {
            at_ += 2;
            *ordinal = Word();
        } else {
            *name = String();
        }
    }
    // Rounds the address itself up to a multiple of 4: one ending in 0x0E moves to 0x10, and one
    // ending in 0x10 stays.
    void AlignDword() { at_ = reinterpret_cast<const BYTE*>((reinterpret_cast<UINT_PTR>(at_) + 3) & ~UINT_PTR(3)); }
    void Skip(size_t bytes) { at_ += bytes; }

private:
    const BYTE* at_;
};

// Window class names ignore case, so they are stored in capitals for Kind to compare with plain
// equality.
std::wstring Upper(std::wstring s)
{
    for (wchar_t& c : s)
        c = static_cast<wchar_t>(towupper(c));
    return s;
}

}  // namespace

ControlKind DialogControl::Kind() const
{
    // Templates name the standard classes either by these predefined ordinals or by text, so both
    // forms are accepted.
    const bool button = classAtom == 0x0080 || className == L"BUTTON";
    const bool statik = classAtom == 0x0082 || className == L"STATIC";
    if (button) {
        // The button type is a number in the low bits, not a set of flags. Style 0x50010001 masks
        // to 1, BS_DEFPUSHBUTTON, whatever the window style bits above it say.
        switch (style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
            return ControlKind::PushButton;
        case BS_DEFPUSHBUTTON:
            return ControlKind::DefaultPushButton;
        case BS_RADIOBUTTON:
            return ControlKind::RadioButton;
        case BS_AUTORADIOBUTTON:
            return ControlKind::AutoRadioButton;
        case BS_GROUPBOX:
            return ControlKind::GroupBox;
        default:
            return ControlKind::Other;
        }
    }
    if (statik) {
        switch (style & SS_TYPEMASK) {
        case SS_LEFT:
        case SS_LEFTNOWORDWRAP:
            return ControlKind::Text;
        case SS_CENTER:
            return ControlKind::CentredText;
        case SS_BITMAP:
            return ControlKind::Picture;
        case SS_ICON:
            return ControlKind::Icon;
        case SS_BLACKFRAME:
            return ControlKind::BlackFrame;
        default:
            return ControlKind::Other;
        }
    }
    return ControlKind::Other;
}

// The first control wins when several share an id, and null means none has it. The pointer refers
// into this object's controls, so it must not outlive them.
const DialogControl* DialogInfo::Find(DWORD id) const
{
    for (const DialogControl& control : controls)
        if (control.id == id)
            return &control;
    return nullptr;
}

DialogInfo ParseDialogTemplate(const void* dialogTemplate)
{
    DialogInfo info;
    Reader r(dialogTemplate);
    const WORD* head = static_cast<const WORD*>(dialogTemplate);
    // An extended template starts with version 1 and signature 0xFFFF, where a classic one has the
    // two halves of its style.
    info.extended = head[0] == 1 && head[1] == 0xFFFF;

    WORD count = 0;
    if (info.extended) {
        r.Skip(4 + 4 + 4);  // version and signature, help id, extended style
        info.style = r.Dword();
    } else {
        info.style = r.Dword();
        r.Skip(4);  // extended style
    }
    count = r.Word();
    info.x = r.Short();
    info.y = r.Short();
    info.cx = r.Short();
    info.cy = r.Short();
    WORD ordinal = 0;
    std::wstring name;
    r.NameOrOrdinal(&ordinal, &name);  // menu
    r.NameOrOrdinal(&ordinal, &name);  // window class
    info.title = r.String();
    // The font fields exist only with this style bit; reading them without it would swallow the
    // start of the first control.
    if (info.style & DS_SETFONT) {
        info.pointSize = r.Word();
        if (info.extended)
            r.Skip(2 + 1 + 1);  // weight, italic, character set
        info.font = r.String();
    }

    for (WORD i = 0; i < count; ++i) {
        // Each control starts on a 4-byte boundary, while the strings before it can end on any
        // even address.
        r.AlignDword();
        DialogControl c;
        if (info.extended) {
            r.Skip(4);  // help id
            c.exStyle = r.Dword();
            c.style = r.Dword();
        } else {
            // The classic format stores the style before the extended style, the reverse of the
            // extended format.
            c.style = r.Dword();
            c.exStyle = r.Dword();
        }
        c.x = r.Short();
        c.y = r.Short();
        c.cx = r.Short();
        c.cy = r.Short();
        // Ids are 32 bits wide in the extended format and 16 in the classic, so an id of -1 reads
        // as 0xFFFFFFFF in one and 0xFFFF in the other.
        c.id = info.extended ? r.Dword() : r.Word();
        std::wstring className;
        r.NameOrOrdinal(&c.classAtom, &className);
        c.className = Upper(className);
        r.NameOrOrdinal(&c.textOrdinal, &c.text);
        r.Skip(r.Word());  // creation data
        info.controls.push_back(c);
    }
    return info;
}

const char* KindName(ControlKind kind)
{
    switch (kind) {
    case ControlKind::GroupBox:
        return "group box";
    case ControlKind::Text:
        return "static text";
    case ControlKind::CentredText:
        return "centred static text";
    case ControlKind::PushButton:
        return "push button";
    case ControlKind::DefaultPushButton:
        return "default push button";
    case ControlKind::RadioButton:
        return "radio button";
    case ControlKind::AutoRadioButton:
        return "automatic radio button";
    case ControlKind::Picture:
        return "static picture";
    case ControlKind::Icon:
        return "static icon";
    case ControlKind::BlackFrame:
        return "black frame";
    case ControlKind::Other:
        return "other";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}
