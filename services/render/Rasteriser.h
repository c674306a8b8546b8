#pragma once
#include <cstdint>

#include "render/GlyphImages.h"
#include "render/PlaneSet.h"
#include "render/ScpManager.h"

// The rasteriser draws the alignment patterns line by line into the planes of
// a PlaneSet and hands each line to the SCP manager. Every drawing returns the
// result of its last line, negative when the SCP manager refused one (drawing
// stops there).

// A glyph image is missing, too short for its layout, or lacks a glyph asked for.
constexpr int RASTER_E_GLYPHS = -8;

int SendPlaneLine(IScpManager* manager, Planes planes, int count = SCP_PLANE_COUNT, unsigned wideBytes = BLACK_BYTES,
                  unsigned narrowBytes = COLOUR_BYTES);

int DrawSetA(IScpManager* manager, PlaneSet& planes, int skipMode);
int DrawSetB(IScpManager* manager, PlaneSet& planes);
int DrawSetC(IScpManager* manager, PlaneSet& planes);
int DrawDottedRule(IScpManager* manager, PlaneSet& planes);
// Labels 1..count from image 297 (numbers) or glyphs 0..count-1 from image 298
// (letters), each behind the glyph prefixIndex of prefixImage when that is not 0.
int DrawLabelRow(IScpManager* manager, PlaneSet& planes, int prefixImage, int prefixIndex, int labelImage, int count,
                 GlyphImages& glyphs);
int DrawAccuracyPattern(IScpManager* manager, PlaneSet& planes);
