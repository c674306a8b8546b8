#include "resources/PictureTemplate.h"

#include <cwctype>
#include <vector>

#include "support/ByteHelpers.h"

namespace {

// No dialog template of a resource DLL comes near this; a reading that runs past
// it has met a damaged template and gives up.
constexpr size_t kMaxTemplateBytes = 0x10000;
constexpr WORD kStaticAtom = 0x0082;
constexpr WORD kExtendedSignature = 0xFFFF;

// Reads a template in memory, never further than kMaxTemplateBytes from its start.
class TemplateReader {
public:
    explicit TemplateReader(const BYTE* base) : base(base), offset(0), ok(true) {}

    bool Ok() const { return ok; }
    size_t Offset() const { return offset; }

    WORD Word()
    {
        WORD value = 0;
        if (Need(sizeof(value)))
            CopyBytes(base + offset, &value, sizeof(value));
        offset += sizeof(value);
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
    void AlignDword() { Skip((4 - offset % 4) % 4); }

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
        if (first == 0xFFFF) {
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
        if (offset + bytes > kMaxTemplateBytes)
            ok = false;
        return ok;
    }

    const BYTE* base;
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

struct Layout {
    size_t size = 0;                    // bytes up to the end of the last control
    std::vector<size_t> pictureStyles;  // where the style of each picture lies
};

// Walks the template: the header, then each control on its DWORD boundary.
bool ReadLayout(const BYTE* base, Layout& layout)
{
    TemplateReader in(base);
    const bool extended = in.Word() == 1 && in.Word() == kExtendedSignature;
    in = TemplateReader(base);
    DWORD style = 0;
    WORD controls = 0;
    if (extended) {
        in.Skip(4 + 4 + 4);  // version and signature, help id, extended style
        style = in.Dword();
    } else {
        style = in.Dword();
        in.Skip(4);  // extended style
    }
    controls = in.Word();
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
        if (picture)
            layout.pictureStyles.push_back(styleAt);
    }
    layout.size = in.Offset();
    return in.Ok();
}

}  // namespace

CPictureTemplate::CPictureTemplate(const DLGTEMPLATE* original) : shown(original), pictures(0), locked(false)
{
    try {
        const auto* base = reinterpret_cast<const BYTE*>(original);
        Layout layout;
        if (!base || !ReadLayout(base, layout) || layout.pictureStyles.empty())
            return;
        // Dialog templates are read on DWORD boundaries.
        if (copy.Alloc(static_cast<unsigned>(layout.size), MB_ALIGN4) != 0)
            return;
        auto* bytes = static_cast<BYTE*>(copy.Lock());
        if (!bytes)
            return;
        locked = true;
        CopyBytes(base, bytes, static_cast<unsigned>(layout.size));
        for (size_t at : layout.pictureStyles) {
            DWORD style = 0;
            CopyBytes(bytes + at, &style, sizeof(style));
            style |= SS_REALSIZECONTROL;
            CopyBytes(&style, bytes + at, sizeof(style));
        }
        shown = reinterpret_cast<const DLGTEMPLATE*>(bytes);
        pictures = static_cast<int>(layout.pictureStyles.size());
    } catch (...) {
        shown = original;
        pictures = 0;
    }
}

CPictureTemplate::~CPictureTemplate()
{
    if (locked)
        copy.Unlock();
}
