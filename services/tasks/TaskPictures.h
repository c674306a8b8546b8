#pragma once
#include <windows.h>

// The pictures of a task dialog at the size of their controls. A picture
// control of a CPictureTemplate copy keeps its template rectangle, which grows
// with the dialog's font and the screen's scaling; the bitmap the dialog
// manager loaded into it does not. At WM_INITDIALOG, FitTaskPictures gives each
// such control (static, SS_BITMAP | SS_REALSIZECONTROL) a copy of its bitmap
// (the control's id, from the dialog's instance) drawn at its client size, and
// deletes the bitmap it replaces; a control whose copy cannot be made keeps the
// loaded bitmap, which the control stretches. At WM_DESTROY,
// ReleaseTaskPictures takes each such control's bitmap back and deletes it:
// a static control never deletes a bitmap it was given.
void FitTaskPictures(HWND dialog);
void ReleaseTaskPictures(HWND dialog);
