#pragma once
#include <windows.h>

#include "support/MemBlock.h"

// A dialog template as the module shows it: a copy of the resource DLL's
// template in which each picture keeps the size the template gives it. A
// picture is a static SS_BITMAP control that names its bitmap by number, the
// number being its own control id; the dialog manager would shrink or grow such
// a control to the bitmap's pixels, which do not follow the dialog's font and
// scaling. In the copy it carries SS_REALSIZECONTROL, so it keeps its rectangle
// and FitTaskPictures can draw the picture at that size. A template whose
// resource does not lie on a DWORD boundary is copied too, pictures or not:
// the dialog manager is handed templates on DWORD boundaries. Both template
// layouts (DLGTEMPLATE and DLGTEMPLATEEX) are read within `size`, the size of
// the template's resource, as the dialog manager reads them; when the template
// cannot be read whole within it, or the copy cannot be made, Get returns the
// original (a caller shows no template that IsWholeDialogTemplate refuses).
class CPictureTemplate final {
public:
    CPictureTemplate(const DLGTEMPLATE* original, DWORD size);
    ~CPictureTemplate();
    CPictureTemplate(const CPictureTemplate&) = delete;
    CPictureTemplate& operator=(const CPictureTemplate&) = delete;

    const DLGTEMPLATE* Get() const { return shown; }
    // How many pictures the copy marks (0 when Get is the original or the
    // template has none).
    int Pictures() const { return pictures; }

private:
    CMemBlock copy;
    const DLGTEMPLATE* shown;
    int pictures;
    bool locked;
};
