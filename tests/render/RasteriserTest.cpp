// The patterns as the SCP manager receives them: each raster line's planes are
// decoded back to pixel positions and compared with where the printed
// patterns must put their lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GlyphResources.h"
#include "RecordingScp.h"
#include "render/Rasteriser.h"
#include "resources/ResourceIds.h"

namespace {

using Strings = std::vector<std::string>;

// Both ends are included: Span(240, 303) is 64 pixels. A range whose end lies before its start
// gives an empty list.
std::vector<int> Span(int from, int to)
{
    std::vector<int> pixels;
    for (int x = from; x <= to; ++x)
        pixels.push_back(x);
    return pixels;
}

// Merges pixel lists into ascending order, the order in which BlackPixels and ColourPixels report
// them. Duplicates are kept, so parts that overlap by mistake would make the comparison fail.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> all;
    for (const std::vector<int>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    std::sort(all.begin(), all.end());
    return all;
}

// Holds for a line with or without colour: planes 2, 3, 6 and 7 carry nothing, and planes 4 and 5
// carry identical bytes. An empty line passes as well, so callers check the expected colour pixels
// of plane 4 separately.
void ExpectUnusedColourPlanesEmpty(const RecordingScp::Line& line, int number)
{
    for (int plane : {2, 3, 6, 7})
        EXPECT_TRUE(line.ColourPixels(plane).empty()) << "line " << number << ": plane " << plane << " must stay empty";
    EXPECT_EQ(line.planes[4], line.planes[5]) << "line " << number << ": colour is drawn at full level";
}

// Set B alternates bands of 32 lines: black, colour, black, colour, black. A block of 64 holds one
// black and one colour band, and the last block of 32 is black alone.
TEST(Rasteriser, SetBPutsEachBlackLineBesideItsColourLine)
{
    PlaneSet set;
    RecordingScp scp;
    ASSERT_EQ(0, DrawSetB(&scp, set));
    EXPECT_EQ((Strings{"Block 0", "Lines 64", "Block 0", "Lines 64", "Block 0", "Lines 32"}), scp.Calls());
    ASSERT_EQ(160u, scp.Lines().size());

    std::vector<int> black;
    std::vector<int> colour;
    for (int i = 0; i < 11; ++i) {
        // Black patterns are 399 pixels apart and colour ones 400, so black drifts one pixel to
        // the left per pattern. Pattern 0 has black at 373 and colour at 368, 5 to the right;
        // pattern 5 has both at 2368; pattern 10 has black at 4363 and colour at 4368, 5 to the
        // left.
        int x = 373 + 399 * i;
        black.insert(black.end(), {x, x + 64});
        int c = 368 + 400 * i;
        // A colour pixel is two 600-dpi pixels wide, so each tick shows up as a pair. The start
        // must be even for that, and 368 + 400 * i always is.
        colour.insert(colour.end(), {c, c + 1, c + 64, c + 65});
        EXPECT_EQ(5 - i, x - c) << "pattern " << i << ": black lies 5 - i pixels right of colour";
    }
    std::sort(black.begin(), black.end());
    // First and last line of the first and third black bands, and the first line of the second, to
    // catch a band that starts or ends a line off.
    for (int number : {0, 31, 64, 128, 159}) {
        const RecordingScp::Line& line = scp.Lines()[number];
        EXPECT_EQ(black, line.BlackPixels(0)) << "black ticks, line " << number;
        EXPECT_EQ(black, line.BlackPixels(1)) << "black ticks, line " << number;
        EXPECT_TRUE(line.ColourPixels(4).empty()) << "no colour in a black tick line " << number;
    }
    // First and last line of both colour bands, 32 to 63 and 96 to 127.
    for (int number : {32, 63, 96, 127}) {
        const RecordingScp::Line& line = scp.Lines()[number];
        EXPECT_EQ(colour, line.ColourPixels(4)) << "colour ticks, line " << number;
        EXPECT_TRUE(line.BlackPixels(0).empty() && line.BlackPixels(1).empty()) << "no black in line " << number;
        ExpectUnusedColourPlanesEmpty(line, number);
    }
    // The examples: pattern 5 black 2368 against colour 2368-2369, pattern 0 black 373 against 368.
    EXPECT_TRUE(scp.Lines()[0].Black(0, 2368) && scp.Lines()[32].Colour(4, 2368) && scp.Lines()[32].Colour(4, 2369));
    EXPECT_TRUE(scp.Lines()[0].Black(0, 373) && scp.Lines()[32].Colour(4, 368));
}

// Even blocks carry the reference lines at a spacing of 400 pixels, odd blocks the test lines at
// 401. The test line starts 5 pixels left of the reference and gains one per pattern: both lie at
// 2373 in pattern 5, and in pattern 8 the test line is at 3576 against 3573.
TEST(Rasteriser, SetCMovesTheTestLineOnePixelPerPattern)
{
    PlaneSet set;
    RecordingScp scp;
    ASSERT_EQ(0, DrawSetC(&scp, set));
    Strings pairs;
    for (int pair = 0; pair < 8; ++pair)
        pairs.insert(pairs.end(), {"Block 0", "Lines 32"});
    EXPECT_EQ(pairs, scp.Calls());
    ASSERT_EQ(256u, scp.Lines().size());

    std::vector<int> reference;
    std::vector<int> test;
    for (int i = 0; i < 11; ++i) {
        reference.insert(reference.end(), {373 + 400 * i, 437 + 400 * i});
        test.insert(test.end(), {368 + 401 * i, 432 + 401 * i});
    }
    std::sort(reference.begin(), reference.end());
    std::sort(test.begin(), test.end());
    for (int block = 0; block < 8; ++block) {
        // The first line of each block, since a block has 32 lines.
        const RecordingScp::Line& line = scp.Lines()[32 * block];
        const std::vector<int>& expected = block % 2 ? test : reference;
        EXPECT_EQ(expected, line.BlackPixels(0)) << "block " << block;
        EXPECT_EQ(expected, line.BlackPixels(1)) << "block " << block;
    }
    EXPECT_TRUE(scp.Lines()[32].Black(0, 3576)) << "pattern 8's test line at 3576 (byte 447, bit 7)";
    // The most significant bit is the leftmost pixel: 3576 / 8 is 447 with remainder 0, which is
    // bit 0x80. Comparing the whole byte also proves that the seven pixels to its right are blank.
    EXPECT_EQ(0x80, scp.Lines()[32].planes[0][447]);
    EXPECT_TRUE(scp.Lines()[0].Black(0, 3573)) << "pattern 8's reference line at 3573";
}

// A raster line holds two 600-dpi rows, plane 0 the upper and plane 1 the lower, so the 6 lines of
// a staircase give 12 rows. Pattern 0 lies on the bottom row, 11, and pattern 10 on row 1.
TEST(Rasteriser, SetAStepsItsBarsOneRowPerPattern)
{
    PlaneSet set;
    RecordingScp scp;
    ASSERT_EQ(0, DrawSetA(&scp, set, 1));
    EXPECT_EQ((Strings{"Lines 6", "Skip 20 1", "Lines 6"}), scp.Calls());
    ASSERT_EQ(12u, scp.Lines().size());

    for (int row = 0; row < 12; ++row) {
        std::vector<int> expected;
        int i = 11 - row;  // the pattern whose bars lie on this row
        // Row 0 would belong to pattern 11, which does not exist, so the top row of each staircase
        // is expected to be blank.
        if (i <= 10) {
            int x = 400 * i;
            // Three black bars of 64 pixels with gaps of 64 between them. The colour bars checked
            // further down, at x + 304 and x + 432, fill exactly those gaps.
            expected = Join({Span(x + 240, x + 303), Span(x + 368, x + 431), Span(x + 496, x + 559)});
        }
        for (int staircase = 0; staircase < 2; ++staircase) {
            const RecordingScp::Line& line = scp.Lines()[6 * staircase + row / 2];
            EXPECT_EQ(expected, line.BlackPixels(row % 2)) << "row " << row << " of staircase " << staircase;
        }
    }
    std::vector<int> colour;
    for (int i = 0; i < 11; ++i) {
        std::vector<int> bars = Join({Span(400 * i + 304, 400 * i + 367), Span(400 * i + 432, 400 * i + 495)});
        colour.insert(colour.end(), bars.begin(), bars.end());
    }
    for (int number = 0; number < 12; ++number) {
        const RecordingScp::Line& line = scp.Lines()[number];
        EXPECT_EQ(number % 6 == 3 ? colour : std::vector<int>{}, line.ColourPixels(4))
            << "colour bars only on rows 6 and 7 (line 3), line " << number;
        ExpectUnusedColourPlanesEmpty(line, number);
    }
}

// The rule is two raster lines high, which makes four rows. 0x03 sets the last two pixels of a
// byte, so with three bytes to a period the dots lie at pixels 6-7, 30-31, 54-55 and so on across
// the 600 bytes.
TEST(Rasteriser, DottedRuleHasTwoPixelDotsEveryTwentyFourPixels)
{
    PlaneSet set;
    RecordingScp scp;
    ASSERT_EQ(0, DrawDottedRule(&scp, set));
    ASSERT_EQ(2u, scp.Lines().size());
    std::vector<uint8_t> expected(600, 0);
    for (size_t b = 0; b < 600; b += 3)
        expected[b] = 0x03;
    for (const RecordingScp::Line& line : scp.Lines()) {
        EXPECT_EQ(expected, line.planes[0]);
        EXPECT_EQ(expected, line.planes[1]);
    }
}

// The label row's expected plane 0 or 1 for one line: the label's glyph rows
// side by side from its first byte.
struct LabelCase {
    const char* name;
    // 0 means that the labels have no prefix glyph; prefixIndex is then not used by the test.
    int prefixImage;
    int prefixIndex;
    int labelImage;
};

void PrintTo(const LabelCase& c, std::ostream* out)
{
    *out << c.name;
}

class LabelRow : public testing::TestWithParam<LabelCase> {};

// Builds the expected row from the raw glyph images, apart from the drawing code, and compares
// whole 600-byte planes. A stray byte anywhere between the labels therefore fails too.
TEST_P(LabelRow, CopiesEachLabelsGlyphRowsCentredOnItsPattern)
{
    const LabelCase& c = GetParam();
    GlyphResources glyphs(L"testglyphs.dll");
    std::vector<uint8_t> digits = glyphs.Image(IDR_GLYPHS_DIGITS);
    std::vector<uint8_t> letters = glyphs.Image(IDR_GLYPHS_LETTERS);
    // A glyph is 72 rows high; a digit is 7 bytes wide and a letter 9. Ten digits make 10 * 72 * 7
    // = 5040 bytes and the letters A to K 11 * 72 * 9 = 7128. The offsets in glyphRow rely on
    // these sizes, so the test stops if they differ.
    ASSERT_EQ(5040u, digits.size());
    ASSERT_EQ(7128u, letters.size());
    auto glyphRow = [&](int image, int glyph, int row) {
        const std::vector<uint8_t>& bytes = image == IDR_GLYPHS_DIGITS ? digits : letters;
        size_t width = image == IDR_GLYPHS_DIGITS ? 7 : 9;
        // Glyphs are stored one after the other, each with its rows from top to bottom. Row 2 of
        // digit 3 starts at (3 * 72 + 2) * 7 = byte 1526.
        auto from = bytes.begin() + static_cast<long>((glyph * 72 + row) * width);
        return std::vector<uint8_t>(from, from + static_cast<long>(width));
    };

    PlaneSet set;
    GlyphImages images(glyphs.Module());
    RecordingScp scp;
    ASSERT_EQ(0, DrawLabelRow(&scp, set, c.prefixImage, c.prefixIndex, c.labelImage, 11, images));
    ASSERT_EQ(36u, scp.Lines().size());
    for (int line = 0; line < 36; ++line) {
        for (int plane = 0; plane < 2; ++plane) {
            std::vector<uint8_t> expected(600, 0);
            for (int k = 0; k < 11; ++k) {
                std::vector<std::vector<uint8_t>> parts;
                // Two glyph rows go into one line, the even one into plane 0 and the odd one into
                // plane 1, so 72 rows take 36 lines.
                int row = 2 * line + plane;
                if (c.prefixImage)
                    parts.push_back(glyphRow(c.prefixImage, c.prefixIndex, row));
                // Letter labels count from glyph 0, which is A, while number labels start at 1.
                // Labels 10 and 11 are put together from two digits.
                if (c.labelImage == IDR_GLYPHS_LETTERS) {
                    parts.push_back(glyphRow(IDR_GLYPHS_LETTERS, k, row));
                } else if (k + 1 > 9) {
                    parts.push_back(glyphRow(IDR_GLYPHS_DIGITS, (k + 1) / 10, row));
                    parts.push_back(glyphRow(IDR_GLYPHS_DIGITS, (k + 1) % 10, row));
                } else {
                    parts.push_back(glyphRow(IDR_GLYPHS_DIGITS, k + 1, row));
                }
                size_t width = 0;
                for (const auto& part : parts)
                    width += part.size();
                // Label k is centred on byte 50 + 50 * k, which is pixel 400 + 400 * k. Half the
                // width is rounded down, so a single digit, 7 bytes wide, starts 3 bytes before
                // its centre: label "1" begins at byte 47.
                size_t at = static_cast<size_t>(50 + 50 * k) - width / 2;
                for (const auto& part : parts) {
                    std::copy(part.begin(), part.end(), expected.begin() + static_cast<long>(at));
                    at += part.size();
                }
            }
            ASSERT_EQ(expected, scp.Lines()[line].planes[plane]) << c.name << ": line " << line << ", plane " << plane;
        }
        for (int plane = 2; plane < 8; ++plane)
            EXPECT_TRUE(scp.Lines()[line].ColourPixels(plane).empty()) << c.name << ": labels are black only";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LabelRow,
                         testing::Values(LabelCase{"A1 to A11", IDR_GLYPHS_LETTERS, 0, IDR_GLYPHS_DIGITS},
                                         LabelCase{"C1 to C11", IDR_GLYPHS_LETTERS, 2, IDR_GLYPHS_DIGITS},
                                         LabelCase{"1 to 11", 0, 0, IDR_GLYPHS_DIGITS},
                                         LabelCase{"A to K", 0, 0, IDR_GLYPHS_LETTERS}),
                         [](const testing::TestParamInfo<LabelCase>& info) {
                             std::string name = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "A1 to A11" becomes "A1_to_A11". The cast is needed
                             // because isalnum is undefined for negative char values.
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(Rasteriser, LabelA10StartsAtByte489)
{
    GlyphResources glyphs(L"testglyphs.dll");
    std::vector<uint8_t> digits = glyphs.Image(IDR_GLYPHS_DIGITS);
    std::vector<uint8_t> letters = glyphs.Image(IDR_GLYPHS_LETTERS);
    PlaneSet set;
    GlyphImages images(glyphs.Module());
    RecordingScp scp;
    ASSERT_EQ(0, DrawLabelRow(&scp, set, IDR_GLYPHS_LETTERS, 0, IDR_GLYPHS_DIGITS, 11, images));
    const std::vector<uint8_t>& top = scp.Lines()[0].planes[0];
    // Label 9, "A10": A (9 bytes), 1 and 0 (7 bytes each), centred on byte 500.
    std::vector<uint8_t> expected(letters.begin(), letters.begin() + 9);
    expected.insert(expected.end(), digits.begin() + 504, digits.begin() + 511);
    expected.insert(expected.end(), digits.begin(), digits.begin() + 7);
    // The label is 9 + 7 + 7 = 23 bytes wide; 500 - 23 / 2 = 489, and it ends before byte 512.
    EXPECT_EQ(expected, std::vector<uint8_t>(top.begin() + 489, top.begin() + 512));
    EXPECT_EQ(0, top[488]) << "nothing before the label";
    EXPECT_EQ(0, top[512]) << "nothing after the label";
}

struct MissingGlyphCase {
    const char* name;
    const wchar_t* dll;  // null: no resources at all
    int prefixImage;
    int prefixIndex;
    int labelImage;
    int count;
};

void PrintTo(const MissingGlyphCase& c, std::ostream* out)
{
    *out << c.name;
}

class LabelRowWithoutGlyphs : public testing::TestWithParam<MissingGlyphCase> {};

// All glyphs have to be checked before the first line is sent. A failure found halfway would leave
// part of a label row on the page, and the empty call list proves that this does not happen.
TEST_P(LabelRowWithoutGlyphs, AnswersMinusEightBeforeAnyLine)
{
    const MissingGlyphCase& c = GetParam();
    // A case without a DLL keeps the pointer null, and GlyphImages is then built on a null module.
    std::unique_ptr<GlyphResources> glyphs(c.dll ? new GlyphResources(c.dll) : nullptr);
    PlaneSet set;
    GlyphImages images(glyphs ? glyphs->Module() : nullptr);
    RecordingScp scp;
    EXPECT_EQ(-8, DrawLabelRow(&scp, set, c.prefixImage, c.prefixIndex, c.labelImage, c.count, images)) << c.name;
    EXPECT_TRUE(scp.Calls().empty()) << c.name << ": " << scp.CallText();
}

// Letters run from 0 to 10, so prefix 11 is one past K. A twelfth label would be centred on byte
// 50 + 50 * 11 = 600, and its 14 bytes from 593 on would run past the end of the 600-byte line.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelRowWithoutGlyphs,
    testing::Values(MissingGlyphCase{"NoResources", nullptr, 0, 0, IDR_GLYPHS_DIGITS, 11},
                    MissingGlyphCase{"ImageNotInDll", L"shortglyphs.dll", 0, 0, IDR_KIND_ALIGNMENT, 11},
                    MissingGlyphCase{"DigitsOneByteShort", L"shortglyphs.dll", 0, 0, IDR_GLYPHS_DIGITS, 11},
                    MissingGlyphCase{"ShortDigitsBehindPrefix", L"shortglyphs.dll", IDR_GLYPHS_LETTERS, 1,
                                     IDR_GLYPHS_DIGITS, 11},
                    MissingGlyphCase{"PrefixBeyondK", L"testglyphs.dll", IDR_GLYPHS_LETTERS, 11, IDR_GLYPHS_DIGITS, 11},
                    MissingGlyphCase{"MoreLabelsThanTheLineHolds", L"testglyphs.dll", 0, 0, IDR_GLYPHS_DIGITS, 12}),
    [](const testing::TestParamInfo<MissingGlyphCase>& info) { return std::string(info.param.name); });

// A count of 0 is no error. The height of the row does not depend on the count, so whatever
// follows on the page keeps its place.
TEST(Rasteriser, LabelRowWithoutLabelsIsBlank)
{
    GlyphResources glyphs(L"testglyphs.dll");
    PlaneSet set;
    GlyphImages images(glyphs.Module());
    RecordingScp scp;
    EXPECT_EQ(0, DrawLabelRow(&scp, set, IDR_GLYPHS_LETTERS, 0, IDR_GLYPHS_DIGITS, 0, images));
    ASSERT_EQ(36u, scp.Lines().size()) << "the row keeps its 36 lines";
    for (const RecordingScp::Line& line : scp.Lines())
        EXPECT_TRUE(line.BlackPixels(0).empty() && line.BlackPixels(1).empty()) << "no ink without labels";
}

// Counterpart to the digit cases above with the same DLL: a row needs just the images it draws
// from, so damaged digits must not fail a row of letters.
TEST(Rasteriser, ShortDigitsDoNotStopALetterRow)
{
    GlyphResources glyphs(L"shortglyphs.dll");
    PlaneSet set;
    GlyphImages images(glyphs.Module());
    RecordingScp scp;
    EXPECT_EQ(0, DrawLabelRow(&scp, set, 0, 0, IDR_GLYPHS_LETTERS, 11, images));
    EXPECT_EQ(36u, scp.Lines().size());
}

// The drawing runs in twelve sections with a progress figure between each two, in steps of 250.
// Their first lines are 0, 72, 73, 145, 217, 289, 290, 362, 434, 506, 579 and 651, and the samples
// below are mostly taken at such borders.
TEST(Rasteriser, CheckPageDrawsTheSquareAndTheCross)
{
    PlaneSet set;
    RecordingScp scp;
    ASSERT_EQ(0, DrawAccuracyPattern(&scp, set));
    EXPECT_EQ((Strings{"Lines 72", "Progress 250",  "Lines 1",  "Progress 500",  "Lines 72", "Progress 750",
                       "Lines 72", "Progress 1000", "Lines 72", "Progress 1250", "Lines 1",  "Progress 1500",
                       "Lines 72", "Progress 1750", "Lines 72", "Progress 2000", "Lines 72", "Progress 2250",
                       "Lines 73", "Progress 2500", "Lines 72", "Progress 2750", "Lines 72"}),
              scp.Calls());
    ASSERT_EQ(723u, scp.Lines().size());

    const std::vector<int> marks = Join({Span(1603, 1607), Span(3203, 3207)});
    const std::vector<int> colourMarks = Join({Span(1706, 1707), Span(1710, 1711), Span(3114, 3115), Span(3118, 3119)});
    const std::vector<int> colourBar = Join({Span(2160, 2319), Span(2480, 2639)});
    // upper and lower are the black pixels of planes 0 and 1, colour those of plane 4, which spans
    // both rows.
    struct Expected {
        int line;
        std::vector<int> upper, lower, colour;
    };
    const Expected lines[] = {
        {0, marks, marks, colourMarks},                                                 // side marks
        {72, Join({marks, Span(2320, 2479)}), marks, Join({colourMarks, colourBar})},   // cross bar on top
        {73, Join({marks, {2160, 2640}}), Join({marks, {2160, 2640}}), colourMarks},    // black sides
        {145, marks, marks, Join({colourMarks, {2160, 2161, 2640, 2641}})},             // colour sides
        {289, Join({marks, Span(2320, 2479)}), marks, Join({colourMarks, colourBar})},  // bottom bar
        {290, marks, marks, colourMarks},                                               // marks only
        {362, Join({marks, {2400}}), Join({marks, {2400}}), colourMarks},               // black stem
        {434, marks, marks, Join({colourMarks, {2400, 2401}})},                         // colour stem
        {542, Join({marks, Span(2000, 2159), Span(2320, 2479), Span(2640, 2799)}), marks,
         Join({colourMarks, colourBar})},                                  // centre of the cross
        {722, Join({marks, {2400}}), Join({marks, {2400}}), colourMarks},  // last line
    };
    for (const Expected& e : lines) {
        const RecordingScp::Line& line = scp.Lines()[e.line];
        EXPECT_EQ(e.upper, line.BlackPixels(0)) << "line " << e.line << ", upper row";
        EXPECT_EQ(e.lower, line.BlackPixels(1)) << "line " << e.line << ", lower row";
        EXPECT_EQ(e.colour, line.ColourPixels(4)) << "line " << e.line << ", colour";
        ExpectUnusedColourPlanesEmpty(line, e.line);
    }
}

// failLine counts raster lines from 0 over the whole drawing, not within a block. calls is
// everything the manager must have seen by then.
struct RefusalCase {
    const char* name;
    int (*draw)(IScpManager*, PlaneSet&);
    int failLine;
    Strings calls;
};

void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << c.name;
}

class RefusedLine : public testing::TestWithParam<RefusalCase> {};

// The answer has to come back unchanged, and nothing may be sent after the refused line, be it
// another line, a block or a progress figure.
TEST_P(RefusedLine, EndsTheDrawingWithTheManagersAnswer)
{
    const RefusalCase& c = GetParam();
    PlaneSet set;
    RecordingScp scp;
    scp.failLine = c.failLine;
    scp.failResult = -5;
    EXPECT_EQ(-5, c.draw(&scp, set)) << c.name;
    EXPECT_EQ(c.calls, scp.Calls()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, RefusedLine,
    testing::Values(RefusalCase{"SetA", [](IScpManager* m, PlaneSet& p) { return DrawSetA(m, p, 1); }, 2, {"Lines 3"}},
                    RefusalCase{"SetB", DrawSetB, 40, {"Block 0", "Lines 41"}},
                    RefusalCase{"SetC", DrawSetC, 32, {"Block 0", "Lines 32", "Block 0", "Lines 1"}},
                    RefusalCase{"CheckPageCentre",
                                DrawAccuracyPattern,
                                542,
                                {"Lines 72", "Progress 250", "Lines 1", "Progress 500", "Lines 72", "Progress 750",
                                 "Lines 72", "Progress 1000", "Lines 72", "Progress 1250", "Lines 1", "Progress 1500",
                                 "Lines 72", "Progress 1750", "Lines 72", "Progress 2000", "Lines 72", "Progress 2250",
                                 "Lines 37"}}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
