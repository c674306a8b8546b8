// The page programs as call sequences on the SCP manager: set-up, gaps,
// progress figures, pattern blocks, and where a refused line ends them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GlyphResources.h"
#include "RecordingScp.h"
#include "render/PagePrograms.h"

namespace {

using Strings = std::vector<std::string>;

void Append(Strings& to, const Strings& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// The calls that open a page with alignment. SetAlignment takes set B, set A, set C, so the -3 in
// the middle is the fixture's current correction added to a set A value of 0. n is the last
// argument of OpenPage.
Strings Opening(int n)
{
    return {"GetAlignment", "SetAlignment 0 -3 0", "Open 0 1 0 1 " + std::to_string(n), "Formats"};
}

// Two staircases of 6 raster lines with a gap of 20 between them, 12 lines in all.
const Strings SET_A = {"Lines 6", "Skip 20 1", "Lines 6"};
// 160 lines: two blocks of 64, then a last one of 32.
const Strings SET_B = {"Block 0", "Lines 64", "Block 0", "Lines 64", "Block 0", "Lines 32"};

// Eight blocks of 32 lines, 256 in all. The StartBlock calls between them keep the recorder from
// merging the lines into one count.
Strings SetC()
{
    Strings calls;
    for (int pair = 0; pair < 8; ++pair)
        Append(calls, {"Block 0", "Lines 32"});
    return calls;
}

// One step of a page program: the gap is skipped first, then the progress figure is reported, then
// the drawing follows. An empty drawing describes a step that failed before its first line.
Strings Step(int gap, int progress, const Strings& drawing)
{
    Strings calls = {"Skip " + std::to_string(gap) + " 1", "Progress " + std::to_string(progress)};
    Append(calls, drawing);
    return calls;
}

// The full call sequence of the three-set page. The ninth step draws nothing: it skips 300 lines,
// reports 2800 and closes the page.
Strings ThreeSetPage()
{
    Strings calls = Opening(2);
    Append(calls, Step(400, 800, SET_A));
    Append(calls, Step(50, 900, {"Lines 36"}));
    Append(calls, Step(300, 1500, {"Lines 2"}));
    Append(calls, Step(250, 2000, SET_B));
    Append(calls, Step(50, 2100, {"Lines 36"}));
    Append(calls, Step(300, 2300, {"Lines 2"}));
    Append(calls, Step(250, 2400, SetC()));
    Append(calls, Step(50, 2700, {"Lines 36"}));
    Append(calls, Step(300, 2800, {"Close"}));
    return calls;
}

// glyphs must stay declared before images, because members are built in declaration order and
// images takes its module from glyphs.
class PageProgram : public testing::Test {
protected:
    PageProgram() { scp.alignment[1] = 0xFD; }  // the manager holds a vertical correction of -3

    GlyphResources glyphs{L"testglyphs.dll"};
    PlaneSet planes;
    GlyphImages images{glyphs.Module()};
    RecordingScp scp;
};

TEST_F(PageProgram, ThreeSetPageRunsItsNineSteps)
{
    EXPECT_EQ(0, RenderThreeSetPage(&scp, planes, images));
    EXPECT_EQ(ThreeSetPage(), scp.Calls()) << scp.CallText();
    // The terms are the drawings in page order: set A, labels, rule, set B, labels, rule, set C,
    // labels. They add up to 540 lines.
    EXPECT_EQ(12u + 36 + 2 + 160 + 36 + 2 + 256 + 36, scp.Lines().size());
}

TEST_F(PageProgram, TwoSetPageRunsItsFiveSteps)
{
    EXPECT_EQ(0, RenderTwoSetPage(&scp, planes, images));
    Strings calls = Opening(2);
    Append(calls, Step(800, 800, SET_A));
    Append(calls, Step(100, 900, {"Lines 36"}));
    Append(calls, Step(600, 1500, {"Lines 2"}));
    Append(calls, Step(500, 2000, SET_B));
    // Close comes straight after the last label row here, with no skip or progress figure of its
    // own as on the three-set page.
    Append(calls, Step(100, 2100, {"Lines 36", "Close"}));
    EXPECT_EQ(calls, scp.Calls()) << scp.CallText();
}

TEST_F(PageProgram, AccuracyPageKeepsTheAlignmentAsItIs)
{
    EXPECT_EQ(0, RenderAccuracyPage(&scp, planes));
    Strings calls = scp.Calls();
    // Stops the test here if the list is too short, since begin() + 3 and back() below need the
    // elements to exist.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ((Strings{"Open 0 1 0 1 0", "Formats", "Skip 300 1"}), Strings(calls.begin(), calls.begin() + 3))
        << scp.CallText();
    EXPECT_EQ("Close", calls.back());
    EXPECT_EQ(723u, scp.Lines().size());
}

TEST_F(PageProgram, OpensItsPageWithTheFixedSetUp)
{
    RenderAccuracyPage(&scp, planes);
    const PageSetupRecord& s = scp.setup;
    EXPECT_EQ(0, s.reserved);
    EXPECT_EQ(2400, s.unitsX);
    EXPECT_EQ(2400, s.unitsY);
    EXPECT_EQ(26400, s.pageLength);
    EXPECT_EQ(20400, s.pageWidth);
    EXPECT_EQ(600, s.resolutionX);
    EXPECT_EQ(600, s.resolutionY);
    EXPECT_EQ(88, s.value88);
    EXPECT_EQ(1104, s.value1104);
    const PlaneFormatsRecord& f = scp.formats;
    EXPECT_EQ(2, f.count);
    EXPECT_TRUE(f.formats[0].dpiX == 600 && f.formats[0].dpiY == 600 && f.formats[0].bitsPerPixel == 1 &&
                f.formats[0].zero == 0);
    EXPECT_TRUE(f.formats[1].dpiX == 300 && f.formats[1].dpiY == 300 && f.formats[1].bitsPerPixel == 2 &&
                f.formats[1].zero == 0);
}

TEST_F(PageProgram, RefusedLineEndsTheStepsWithoutClosingThePage)
{
    scp.failLine = 12 + 36 + 2;  // the first line of set B, step 4
    EXPECT_EQ(-5, RenderThreeSetPage(&scp, planes, images));
    Strings calls = Opening(2);
    Append(calls, Step(400, 800, SET_A));
    Append(calls, Step(50, 900, {"Lines 36"}));
    Append(calls, Step(300, 1500, {"Lines 2"}));
    Append(calls, Step(250, 2000, {"Block 0", "Lines 1"}));
    EXPECT_EQ(calls, scp.Calls()) << scp.CallText();
}

// The gap and the progress figure of step 2 have already gone out when the label row finds its
// glyphs missing, so they stay in the record. No label line and no Close follow the -8.
TEST_F(PageProgram, MissingGlyphsEndThePageAtTheFirstLabelRow)
{
    GlyphResources shortGlyphs(L"shortglyphs.dll");
    GlyphImages shortImages(shortGlyphs.Module());
    EXPECT_EQ(-8, RenderThreeSetPage(&scp, planes, shortImages));
    Strings calls = Opening(2);
    Append(calls, Step(400, 800, SET_A));
    Append(calls, Step(50, 900, {}));
    EXPECT_EQ(calls, scp.Calls()) << scp.CallText();
}

// A job's line buffers are reused from block to block and page to page and
// cleared only where something was drawn: every page must still come out as
// from fresh buffers, whatever was drawn before it.
TEST_F(PageProgram, PagesInReusedBuffersMatchPagesInFreshOnes)
{
    enum Kind { ThreeSets, TwoSets, Check };
    auto render = [&](Kind kind, PlaneSet& into, RecordingScp& to) {
        if (kind == ThreeSets)
            return RenderThreeSetPage(&to, into, images);
        if (kind == TwoSets)
            return RenderTwoSetPage(&to, into, images);
        return RenderAccuracyPage(&to, into);
    };
    // planes lives through all six pages while fresh is new on each pass. The order puts each kind
    // after a different one, for example the accuracy page after both the two-set and the
    // three-set page, so leftovers of one drawing would show in the next.
    for (Kind kind : {ThreeSets, TwoSets, Check, ThreeSets, Check, TwoSets}) {
        PlaneSet fresh;
        RecordingScp expected;
        RecordingScp reused;
        ASSERT_EQ(0, render(kind, fresh, expected));
        ASSERT_EQ(0, render(kind, planes, reused));
        ASSERT_EQ(expected.Lines().size(), reused.Lines().size()) << "page kind " << kind;
        for (size_t line = 0; line < expected.Lines().size(); ++line) {
            for (int plane = 0; plane < SCP_PLANE_COUNT; ++plane)
                ASSERT_EQ(expected.Lines()[line].planes[plane], reused.Lines()[line].planes[plane])
                    << "page kind " << kind << ", line " << line << ", plane " << plane;
        }
    }
}

// A null manager is answered with 0, the same as success, and the missing glyph module is not
// reported as -8 either.
TEST(PagePrograms, WithoutAManagerDrawNothing)
{
    PlaneSet planes;
    GlyphImages images(nullptr);
    EXPECT_EQ(0, RenderThreeSetPage(nullptr, planes, images));
    EXPECT_EQ(0, RenderTwoSetPage(nullptr, planes, images));
    EXPECT_EQ(0, RenderAccuracyPage(nullptr, planes));
}

struct ValuesCase {
    const char* name;
    int setA, setB, setC;
    uint8_t current;     // byte 1 of what GetAlignment reports
    const char* handed;  // SetAlignment's arguments: set B, set A, set C
};

// GoogleTest finds this by argument type and uses it in failure messages. The outer int cast makes
// the correction print as a number rather than as a character.
void PrintTo(const ValuesCase& c, std::ostream* out)
{
    *out << "A " << c.setA << ", B " << c.setB << ", C " << c.setC << " on "
         << int(static_cast<signed char>(c.current));
}

class AlignmentValuesHandedOver : public testing::TestWithParam<ValuesCase> {};

// Only set A is added to what the manager reports; sets B and C are handed over as given. The
// correction is read as a signed byte, so 0xF4 is -12 and 12 + -12 gives 0.
TEST_P(AlignmentValuesHandedOver, AddsSetAToTheCurrentCorrection)
{
    const ValuesCase& c = GetParam();
    RecordingScp scp;
    scp.alignment[1] = c.current;
    // Zeroes the elements that the test does not set, so that just the first value of each set
    // matters.
    AlignmentValues values = {};
    values.setA[0] = c.setA;
    values.setB[0] = c.setB;
    values.setC[0] = c.setC;
    EXPECT_EQ(0, ApplyAlignmentValues(&scp, values));
    EXPECT_EQ((Strings{"GetAlignment", std::string("SetAlignment ") + c.handed}), scp.Calls());
}

// Worked sums for set A: -24 + 5 = -19; 60 + 100 = 160, held at 127; -60 - 100 = -160, held at
// -128. Without the limit, 160 would wrap to -96 as a signed byte.
INSTANTIATE_TEST_SUITE_P(Values, AlignmentValuesHandedOver,
                         testing::Values(ValuesCase{"NoCorrection", -24, 36, 0, 0x00, "36 -24 0"},
                                         ValuesCase{"Correction", -24, 36, 12, 0x05, "36 -19 12"},
                                         ValuesCase{"NegativeCorrection", 12, -60, -12, 0xF4, "-60 0 -12"},
                                         // Sums beyond a signed byte stop at its ends.
                                         ValuesCase{"SumAboveAByte", 60, 0, 0, 0x64, "0 127 0"},
                                         ValuesCase{"SumBelowAByte", -60, 0, 0, 0x9C, "0 -128 0"}),
                         [](const testing::TestParamInfo<ValuesCase>& info) { return std::string(info.param.name); });

}  // namespace
