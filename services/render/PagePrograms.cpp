#include "render/PagePrograms.h"

#include "render/Rasteriser.h"
#include "resources/ResourceIds.h"
#include "support/ExceptSetLastErr.h"
#include "support/PumpMessages.h"

namespace {

// One step of a program: a blank gap, a progress figure, then a drawing.
enum class Drawing { None, SetA, SetB, SetC, Rule, LabelsSetA, LabelsSetB, LabelsSetC, Numbers, Letters };

struct Step {
    int gap;
    int progress;
    Drawing drawing;
};

const Step THREE_SET_STEPS[] = {
    {400, 800, Drawing::SetA},  {50, 900, Drawing::LabelsSetA},  {300, 1500, Drawing::Rule},
    {250, 2000, Drawing::SetB}, {50, 2100, Drawing::LabelsSetB}, {300, 2300, Drawing::Rule},
    {250, 2400, Drawing::SetC}, {50, 2700, Drawing::LabelsSetC}, {300, 2800, Drawing::None},
};

const Step TWO_SET_STEPS[] = {
    {800, 800, Drawing::SetA},  {100, 900, Drawing::Numbers},  {600, 1500, Drawing::Rule},
    {500, 2000, Drawing::SetB}, {100, 2100, Drawing::Letters},
};

int Draw(IScpManager* manager, PlaneSet& planes, Drawing drawing, GlyphImages& glyphs)
{
    switch (drawing) {
    case Drawing::SetA:
        return DrawSetA(manager, planes, 1);
    case Drawing::SetB:
        return DrawSetB(manager, planes);
    case Drawing::SetC:
        return DrawSetC(manager, planes);
    case Drawing::Rule:
        return DrawDottedRule(manager, planes);
    case Drawing::LabelsSetA:
        return DrawLabelRow(manager, planes, IDR_GLYPHS_LETTERS, 0, IDR_GLYPHS_DIGITS, 11, glyphs);
    case Drawing::LabelsSetB:
        return DrawLabelRow(manager, planes, IDR_GLYPHS_LETTERS, 1, IDR_GLYPHS_DIGITS, 11, glyphs);
    case Drawing::LabelsSetC:
        return DrawLabelRow(manager, planes, IDR_GLYPHS_LETTERS, 2, IDR_GLYPHS_DIGITS, 11, glyphs);
    case Drawing::Numbers:
        return DrawLabelRow(manager, planes, 0, 0, IDR_GLYPHS_DIGITS, 11, glyphs);
    case Drawing::Letters:
        return DrawLabelRow(manager, planes, 0, 0, IDR_GLYPHS_LETTERS, 11, glyphs);
    case Drawing::None:
        break;
    }
    return 0;
}

// The frame every program runs in: the page opened with the fixed set-up,
// then the program's own drawing.
template <typename Body>
int RunProgram(IScpManager* manager, PlaneSet& planes, bool patternPage, Body body)
{
    // A page drawn with a plane missing would look finished but be wrong.
    if (!planes.Complete())
        RaiseLastError(ERROR_NOT_ENOUGH_MEMORY);
    if (!manager)
        return 0;
    if (patternPage) {
        // Sets B and C print with no correction, set A with the current one.
        uint8_t current[4] = {};
        manager->GetAlignment(current);
        manager->SetAlignment(0, static_cast<signed char>(current[1]), 0);
    }
    PageSetupRecord setup = AlignmentPageSetup();
    manager->OpenPage(&setup, 0, 1, 0, 1, patternPage ? 2 : 0);
    manager->SetPlaneFormats(AlignmentPlaneFormats());
    return body();
}

template <size_t N>
int RunSteps(IScpManager* manager, const Step (&steps)[N], PlaneSet& planes, GlyphImages& glyphs)
{
    return RunProgram(manager, planes, true, [&] {
        int result = 0;
        for (const Step& step : steps) {
            manager->SkipLines(step.gap, 1);
            manager->SetProgress(step.progress);
            PumpMessages();
            if (step.drawing == Drawing::None)
                continue;
            result = Draw(manager, planes, step.drawing, glyphs);
            if (result < 0)
                return result;
        }
        manager->ClosePage();
        return result;
    });
}

}  // namespace

PageSetupRecord AlignmentPageSetup()
{
    PageSetupRecord setup = {};
    setup.unitsX = 2400;
    setup.unitsY = 2400;
    setup.pageLength = 26400;
    setup.pageWidth = 20400;
    setup.resolutionX = 600;
    setup.resolutionY = 600;
    setup.value88 = 88;
    setup.value1104 = 1104;
    return setup;
}

PlaneFormatsRecord AlignmentPlaneFormats()
{
    PlaneFormatsRecord formats = {};
    formats.count = 2;
    formats.formats[0] = {600, 600, 1, 0};
    formats.formats[1] = {300, 300, 2, 0};
    return formats;
}

int RenderThreeSetPage(IScpManager* manager, PlaneSet& planes, GlyphImages& glyphs)
{
    return RunSteps(manager, THREE_SET_STEPS, planes, glyphs);
}

int RenderTwoSetPage(IScpManager* manager, PlaneSet& planes, GlyphImages& glyphs)
{
    return RunSteps(manager, TWO_SET_STEPS, planes, glyphs);
}

int RenderAccuracyPage(IScpManager* manager, PlaneSet& planes)
{
    return RunProgram(manager, planes, false, [&] {
        manager->SkipLines(300, 1);
        int result = DrawAccuracyPattern(manager, planes);
        if (result >= 0)
            manager->ClosePage();
        return result;
    });
}

int ApplyAlignmentValues(IScpManager* manager, const AlignmentValues& values)
{
    if (!manager)
        return 0;
    uint8_t current[4] = {};
    manager->GetAlignment(current);
    // The sum of two signed bytes can leave the byte's range; wrapping would
    // turn a large correction into one of the opposite sign, so it stops at
    // the nearest value the SCP manager can take.
    long long vertical = static_cast<long long>(values.setA[0]) + static_cast<signed char>(current[1]);
    if (vertical > 127)
        vertical = 127;
    if (vertical < -128)
        vertical = -128;
    manager->SetAlignment(static_cast<signed char>(values.setB[0]), static_cast<signed char>(vertical),
                          static_cast<signed char>(values.setC[0]));
    return 0;
}
