#pragma once
#include <windows.h>

#include <cstddef>
#include <vector>

// Reads a dialog template of either layout (DLGTEMPLATE and DLGTEMPLATEEX) the
// way the dialog manager reads it: the header, the menu, class and title, the
// font when DS_SETFONT is set (a point size of 0x7FFF, the message box font,
// has no weight, italic, character set or typeface), then each control on the
// next DWORD boundary of its address (a resource may lie at an address 2 mod
// 4) with its class, title and creation data, whose byte count is skipped in
// whole words (an odd count leaves its last byte out). Nothing is read outside
// the template's `size` bytes, the size of its resource; a template whose
// parts do not all lie within them is damaged, and showing it would let the
// dialog manager read past the resource.
struct DialogTemplateLayout {
    struct Control {
        size_t start;  // its first byte, on its DWORD boundary
        size_t end;    // the byte after its creation data
    };
    size_t size = 0;                    // bytes up to the end of the last control
    size_t header = 0;                  // bytes before the first control's padding
    std::vector<Control> controls;      // in the template's order
    std::vector<size_t> pictureStyles;  // where the style of each picture control lies
};

// Fills `layout` and returns true when the whole template lies within `size`
// bytes; false for a null template or one that does not.
bool ReadDialogTemplateLayout(const DLGTEMPLATE* dialogTemplate, DWORD size, DialogTemplateLayout& layout);

// Whether the template can be read whole within `size` bytes (the size of its
// resource): the check before any template is handed to the dialog manager.
bool IsWholeDialogTemplate(const DLGTEMPLATE* dialogTemplate, DWORD size);
