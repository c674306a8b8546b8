#pragma once
#include "render/GlyphImages.h"
#include "render/PlaneSet.h"
#include "render/ScpManager.h"
#include "support/AlignmentValues.h"

// The fixed programs that set up the SCP manager's page and draw the pattern
// blocks between blank gaps, into the line buffers and with the glyph images
// of their job. They return 0 or the last drawing result, negative when the
// SCP manager refused a line (drawing stops there and the page is not
// closed). They raise ERROR_NOT_ENOUGH_MEMORY when a line buffer is missing,
// before anything reaches the SCP manager.
int RenderThreeSetPage(IScpManager* manager, PlaneSet& planes, GlyphImages& glyphs);
int RenderTwoSetPage(IScpManager* manager, PlaneSet& planes, GlyphImages& glyphs);
int RenderAccuracyPage(IScpManager* manager, PlaneSet& planes);

// Hands the chosen values to the SCP manager, set A on top of the vertical
// correction it reports. Returns 0.
int ApplyAlignmentValues(IScpManager* manager, const AlignmentValues& values);

// The page set-up and plane formats every program opens its page with.
PageSetupRecord AlignmentPageSetup();
PlaneFormatsRecord AlignmentPlaneFormats();
