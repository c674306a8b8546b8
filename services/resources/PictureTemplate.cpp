/*
 * Builds a patched copy of a dialog template in a locked memory block. The layout reader finds the
 * byte offsets of the picture styles, and one bit is set at each offset in the copy. Until all
 * that is done, the getters report the original and no pictures.
 */
#include "resources/PictureTemplate.h"

#include "resources/DialogTemplateReader.h"
#include "support/ByteHelpers.h"

CPictureTemplate::CPictureTemplate(const DLGTEMPLATE* original, DWORD size)
    : shown(original), pictures(0), locked(false)
{
    try {
        DialogTemplateLayout layout;
        if (!ReadDialogTemplateLayout(original, size, layout) || layout.pictureStyles.empty())
            return;
        // Dialog templates are read on DWORD boundaries.
        if (copy.Alloc(static_cast<unsigned>(layout.size), MB_ALIGN4) != 0)
            return;
        auto* bytes = static_cast<BYTE*>(copy.Lock());
        if (!bytes)
            return;
        // Recorded before the patching, so the destructor unlocks the block even if a later step
        // throws.
        locked = true;
        CopyBytes(original, bytes, static_cast<unsigned>(layout.size));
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
