#pragma once
#include "render/PageKind.h"
#include "render/ScpManager.h"
#include "support/AlignmentValues.h"

class CResourceModule;

// What a rendered job of a kind hands the SCP manager: its page's program (the
// accuracy page followed by the values), the values alone, or nothing for a
// kind outside PageKind (its job holds no byte and is aborted). The programs'
// results do not matter here: a page that stopped early is still ended.
// Raises what the programs raise, after ending the renderer's job.
void RunJobProgram(IScpManager* manager, PageKind kind, CResourceModule* resources, const AlignmentValues& values);
