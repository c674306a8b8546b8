#pragma once
#include "page/AlignmentValues.h"
#include "render/ScpManager.h"

class CResourceModule;

// The fixed programs that set up the SCP manager's page and draw the pattern
// blocks between blank gaps. They return 0 or the last drawing result,
// negative when the SCP manager refused a line (drawing stops there and the
// page is not closed). They raise ERROR_NOT_ENOUGH_MEMORY when their line
// buffers cannot be had, before anything reaches the SCP manager.
int RenderThreeSetPage(IScpManager* manager, CResourceModule* resources);
int RenderTwoSetPage(IScpManager* manager, CResourceModule* resources);
int RenderAccuracyPage(IScpManager* manager);

// Hands the chosen values to the SCP manager, set A on top of the vertical
// correction it reports. Returns 0.
int ApplyAlignmentValues(IScpManager* manager, const AlignmentValues& values);

// The page set-up and plane formats every program opens its page with.
PageSetupRecord AlignmentPageSetup();
PlaneFormatsRecord AlignmentPlaneFormats();
