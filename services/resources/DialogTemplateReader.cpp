#include "resources/DialogTemplateReader.h"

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
    // The padding before a control is not read, so it may reach the end only
    // when nothing follows it; the control's own reads check that.
    void AlignDword() { offset += (4 - offset % 4) % 4; }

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
    if (name.isNumber)
        return name.number == kStaticAtom;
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
        in.Skip(2);  // point size
        if (extended)
            in.Skip(2 + 1 + 1);  // weight, italic, character set
        in.SkipString();         // typeface
    }
    for (WORD i = 0; i < controls && in.Ok(); ++i) {
        in.AlignDword();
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
        const WORD extra = in.Word();
        in.Skip(extra);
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
