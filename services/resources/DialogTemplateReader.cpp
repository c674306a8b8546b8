#include "resources/DialogTemplateReader.h"

#include <cstdint>
#include <cwctype>

#include "support/ByteHelpers.h"

namespace {

constexpr WORD kStaticAtom = 0x0082;
constexpr WORD kExtendedSignature = 0xFFFF;

// Reads a template in memory, never a byte past its end; once a read would
// pass it, every later read gives 0 and Ok stays false.
class TemplateReader {
public:
    TemplateReader(const BYTE* base, size_t size) : base(base), size(size), offset(0), ok(true) {}

    bool Ok() const { return ok; }
    size_t Offset() const { return offset; }

    WORD Word()
    {
        WORD value = 0;
        if (Need(sizeof(value))) {
            CopyBytes(base + offset, &value, sizeof(value));
            offset += sizeof(value);
        }
        return value;
    }
    DWORD Dword()
    {
        const DWORD low = Word();
        return low | static_cast<DWORD>(Word()) << 16;
    }
    void Skip(size_t bytes)
    {
        if (Need(bytes))
            offset += bytes;
    }
    // The dialog manager finds a control on the next DWORD boundary of its
    // address, not of its offset. The padding is not read, so it may reach
    // the end only when nothing follows it; the control's own reads check that.
    void AlignDword() { offset += (4 - (reinterpret_cast<uintptr_t>(base) + offset) % 4) % 4; }

    // A name or a number: 0 (none), 0xFFFF and the number, or a string.
    struct Name {
        bool isNumber = false;
        WORD number = 0;
        std::vector<wchar_t> text;  // without the terminator
    };
    Name NameOrNumber()
    {
        Name name;
        WORD first = Word();
        if (ok && first == 0xFFFF) {
            name.isNumber = true;
            name.number = Word();
            return name;
        }
        while (ok && first != 0) {
            name.text.push_back(static_cast<wchar_t>(first));
            first = Word();
        }
        return name;
    }
    void SkipString()
    {
        while (ok && Word() != 0) {
        }
    }

private:
    bool Need(size_t bytes)
    {
        if (!ok || offset > size || bytes > size - offset)
            ok = false;
        return ok;
    }

    const BYTE* base;
    size_t size;
    size_t offset;
    bool ok;
};

bool IsStaticClass(const TemplateReader::Name& name)
{
    // The dialog manager reads the class ordinals 0 to 5 as 0x80 to 0x85.
    if (name.isNumber)
        return name.number == kStaticAtom || name.number == kStaticAtom - 0x80;
    static const wchar_t kStatic[] = L"static";
    if (name.text.size() != 6)
        return false;
    for (size_t i = 0; i < 6; ++i)
        if (towlower(name.text[i]) != kStatic[i])
            return false;
    return true;
}

}  // namespace

bool ReadDialogTemplateLayout(const DLGTEMPLATE* dialogTemplate, DWORD size, DialogTemplateLayout& layout)
{
    layout = DialogTemplateLayout();
    if (!dialogTemplate)
        return false;
    const auto* base = reinterpret_cast<const BYTE*>(dialogTemplate);
    TemplateReader in(base, size);
    const bool extended = in.Word() == 1 && in.Word() == kExtendedSignature;
    in = TemplateReader(base, size);
    DWORD style = 0;
    if (extended) {
        in.Skip(4 + 4 + 4);  // version and signature, help id, extended style
        style = in.Dword();
    } else {
        style = in.Dword();
        in.Skip(4);  // extended style
    }
    const WORD controls = in.Word();
    in.Skip(4 * 2);     // x, y, cx, cy
    in.NameOrNumber();  // menu
    in.NameOrNumber();  // window class
    in.SkipString();    // title
    if (style & DS_SETFONT) {
        // The message box font: nothing more of the font follows.
        constexpr WORD kMessageBoxFont = 0x7FFF;
        if (in.Word() != kMessageBoxFont) {
            if (extended)
                in.Skip(2 + 1 + 1);  // weight, italic, character set
            in.SkipString();         // typeface
        }
    }
    layout.header = in.Offset();
    for (WORD i = 0; i < controls && in.Ok(); ++i) {
        in.AlignDword();
        const size_t start = in.Offset();
        size_t styleAt = 0;
        DWORD controlStyle = 0;
        DWORD id = 0;
        if (extended) {
            in.Skip(4 + 4);  // help id, extended style
            styleAt = in.Offset();
            controlStyle = in.Dword();
            in.Skip(4 * 2);
            id = in.Dword();
        } else {
            styleAt = in.Offset();
            controlStyle = in.Dword();
            in.Skip(4 + 4 * 2);
            id = in.Word();
        }
        const TemplateReader::Name windowClass = in.NameOrNumber();
        const TemplateReader::Name title = in.NameOrNumber();
        // Skipped in whole words, as the dialog manager skips it.
        const WORD extra = in.Word();
        in.Skip(extra / 2 * 2);
        if (in.Ok())
            layout.controls.push_back({start, in.Offset()});
        const bool picture = IsStaticClass(windowClass) && (controlStyle & SS_TYPEMASK) == SS_BITMAP &&
                             !(controlStyle & SS_CENTERIMAGE) && title.isNumber && title.number == (id & 0xFFFF);
        if (picture && in.Ok())
            layout.pictureStyles.push_back(styleAt);
    }
    layout.size = in.Offset();
    return in.Ok();
}

bool IsWholeDialogTemplate(const DLGTEMPLATE* dialogTemplate, DWORD size)
{
    try {
        DialogTemplateLayout layout;
        return ReadDialogTemplateLayout(dialogTemplate, size, layout);
    } catch (...) {
        return false;
    }
}
