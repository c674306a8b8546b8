/*
 * Runs the drawing or value program that belongs to a page kind. Message pumping starts first,
 * whatever the kind. Page kinds draw between BeginJob and EndJob with buffers made for that job,
 * while ValuesOnly opens no job here.
 */
#include "render/JobPrograms.h"

#include "render/PagePrograms.h"
#include "support/PumpMessages.h"

void RunJobProgram(IScpManager* manager, PageKind kind, CResourceModule* resources, const AlignmentValues& values)
{
    StartJobPumping();
    switch (kind) {
    case PageKind::ThreeSetPage:
    case PageKind::TwoSetPage:
    case PageKind::AccuracyPage:
        manager->BeginJob();
        try {
            // The line buffers and glyph images serve the whole job.
            PlaneSet planes;
            GlyphImages glyphs(resources);
            if (kind == PageKind::ThreeSetPage)
                RenderThreeSetPage(manager, planes, glyphs);
            else if (kind == PageKind::TwoSetPage)
                RenderTwoSetPage(manager, planes, glyphs);
            else
                RenderAccuracyPage(manager, planes);
        } catch (...) {
            manager->EndJob();
            throw;
        }
        // The accuracy page's values follow EndJob, so an exception while drawing leaves them
        // unapplied.
        manager->EndJob();
        if (kind == PageKind::AccuracyPage)
            ApplyAlignmentValues(manager, values);
        break;
    case PageKind::ValuesOnly:
        ApplyAlignmentValues(manager, values);
        break;
    default:
        break;
    }
}
