#include "render/JobPrograms.h"

#include "render/PagePrograms.h"

void RunJobProgram(IScpManager* manager, unsigned kind, CResourceModule* resources, const AlignmentValues& values)
{
    switch (kind) {
    case 1:
    case 2:
    case 3:
        manager->BeginJob();
        try {
            // The line buffers and glyph images serve the whole job.
            PlaneSet planes;
            GlyphImages glyphs(resources);
            if (kind == 1)
                RenderThreeSetPage(manager, planes, glyphs);
            else if (kind == 2)
                RenderTwoSetPage(manager, planes, glyphs);
            else
                RenderAccuracyPage(manager, planes);
        } catch (...) {
            manager->EndJob();
            throw;
        }
        manager->EndJob();
        if (kind == 3)
            ApplyAlignmentValues(manager, values);
        break;
    case 4:
        ApplyAlignmentValues(manager, values);
        break;
    default:
        break;
    }
}
