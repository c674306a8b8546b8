/*
 * Reads the layout of a dialog template and, when it has pictures or lies off a DWORD boundary,
 * rebuilds it control by control in a memory block. The constructor does all the work, and the
 * block stays locked until the destructor, so a pointer to the copy lasts only as long as the
 * object. Every early exit leaves the original showing.
 */
#include "resources/PictureTemplate.h"

#include <cstdint>
#include <vector>

#include "resources/DialogTemplateReader.h"
#include "support/ByteHelpers.h"

namespace {

size_t NextDword(size_t offset)
{
    // Rounds up to a multiple of 4: 18 gives 20, while 20 stays 20.
    return (offset + 3) & ~static_cast<size_t>(3);
}

}  // namespace

CPictureTemplate::CPictureTemplate(const DLGTEMPLATE* original, DWORD size)
    : shown(original), pictures(0), locked(false)
{
    try {
        DialogTemplateLayout layout;
        const bool aligned = reinterpret_cast<uintptr_t>(original) % 4 == 0;
        if (!ReadDialogTemplateLayout(original, size, layout) || (aligned && layout.pictureStyles.empty()))
            return;
        // The dialog manager is handed a template on a DWORD boundary. The
        // copy holds the controls where the dialog manager reads them in the
        // resource, each on the copy's next DWORD boundary, so that both are
        // read alike wherever the resource lies.
        std::vector<size_t> placed;
        size_t copySize = layout.header;
        for (const DialogTemplateLayout::Control& control : layout.controls) {
            // With a 30-byte header the first control goes to 32; if it takes 25 bytes it ends at
            // 57, and the next goes to 60.
            placed.push_back(NextDword(copySize));
            copySize = placed.back() + (control.end - control.start);
        }
        if (copy.Alloc(static_cast<unsigned>(copySize), MB_ZEROINIT | MB_ALIGN4) != 0)
            return;
        auto* bytes = static_cast<BYTE*>(copy.Lock());
        if (!bytes)
            return;
        // Set before the copying, so the destructor unlocks the block even if a later step throws.
        locked = true;
        const auto* from = reinterpret_cast<const BYTE*>(original);
        CopyBytes(from, bytes, static_cast<unsigned>(layout.header));
        for (size_t i = 0; i < layout.controls.size(); ++i) {
            const DialogTemplateLayout::Control& control = layout.controls[i];
            CopyBytes(from + control.start, bytes + placed[i], static_cast<unsigned>(control.end - control.start));
        }
        for (size_t at : layout.pictureStyles) {
            size_t i = 0;
            // Relies on the controls being in ascending order and on each style offset lying
            // inside one of them.
            while (layout.controls[i].end <= at)
                ++i;
            // A style at 70 in a control that started at 62 and now sits at 64 is found at 72.
            BYTE* styleAt = bytes + placed[i] + (at - layout.controls[i].start);
            DWORD style = 0;
            CopyBytes(styleAt, &style, sizeof(style));
            style |= SS_REALSIZECONTROL;
            CopyBytes(&style, styleAt, sizeof(style));
        }
        // Switched only once every style is patched, so a half-made copy is not shown.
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
