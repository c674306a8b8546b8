#pragma once
#include <windows.h>

// A copy of bitmap `id` of `instance`, width x height pixels, drawn with
// AreaResample from the bitmap's larger source (id + IDB_SOURCE_OFFSET) where
// the module holds one, else from the bitmap itself. A 24-bit DIB section that
// the caller owns (24 bits: a static control keeps such a bitmap as it is given,
// where it would copy a 32-bit one). Null when neither bitmap loads, the size is
// not positive or memory runs out.
HBITMAP LoadScaledPicture(HINSTANCE instance, int id, int width, int height);
