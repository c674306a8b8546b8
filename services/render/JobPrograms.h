#pragma once
#include "render/ScpManager.h"
#include "support/AlignmentValues.h"

class CResourceModule;

// What a rendered job of a kind hands the SCP manager: 1 the three-set
// pattern page, 2 the two-set page, 3 the check page followed by the values,
// 4 the values alone; any other kind nothing (an empty page). The programs'
// results do not matter here: a page that stopped early is still ended.
// Raises what the programs raise, after ending the renderer's job.
void RunJobProgram(IScpManager* manager, unsigned kind, CResourceModule* resources, const AlignmentValues& values);
