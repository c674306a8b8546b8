#include "render/Rasteriser.h"

#include "resources/ResourceIds.h"
#include "support/PumpMessages.h"

// Every block is composed once in the planes and sent as many times as it is
// tall; bytes are only filled and glyph rows only copied, through the plane
// set, which skips a missing plane and clears only what the block before drew.

namespace {

// Pattern i of a set is centred on black byte 50 + 50i.
constexpr int PATTERNS = 11;
constexpr int PATTERN_PITCH = 50;

int SendLines(IScpManager* manager, PlaneSet& planes, int lines)
{
    int result = 0;
    for (int line = 0; line < lines; ++line) {
        result = SendPlaneLine(manager, planes.planes);
        if (result < 0)
            break;
    }
    return result;
}

void FillBlack(PlaneSet& planes, unsigned at, unsigned count, int value)
{
    planes.Fill(0, at, count, value);
    planes.Fill(1, at, count, value);
}

void FillColour(PlaneSet& planes, unsigned at, unsigned count, int value)
{
    // The patterns print one colour at its full level: both bit planes alike.
    planes.Fill(4, at, count, value);
    planes.Fill(5, at, count, value);
}

// Three 64-pixel bars, 16 bytes apart, starting at byte at.
void BarTriple(PlaneSet& planes, int plane, unsigned at)
{
    for (unsigned bar = 0; bar < 3; ++bar)
        planes.Fill(plane, at + 16 * bar, 8, 0xFF);
}

// Six lines: one pattern's bars per 600-dpi row, pattern 10 on row 1 down to
// pattern 0 on row 11, and the colour bars of every pattern on rows 6 and 7.
int DrawStaircase(IScpManager* manager, PlaneSet& planes)
{
    planes.Clear();
    BarTriple(planes, 1, 530);
    int result = SendPlaneLine(manager, planes.planes);
    for (int n = 10; n >= 2 && result >= 0; n -= 2) {
        planes.Clear();
        BarTriple(planes, 0, 280 + 50 * (n - 6));
        BarTriple(planes, 1, 280 + 50 * (n - 7));
        if (n == 6) {
            for (unsigned i = 0; i < PATTERNS; ++i) {
                FillColour(planes, 19 + 25 * i, 4, 0xFF);
                FillColour(planes, 27 + 25 * i, 4, 0xFF);
            }
        }
        result = SendPlaneLine(manager, planes.planes);
    }
    return result;
}

int DrawBlackTicks(IScpManager* manager, PlaneSet& planes)
{
    static const uint8_t masks[PATTERNS] = {0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x01, 0x02, 0x04, 0x08, 0x10};
    planes.Clear();
    for (unsigned i = 0; i < PATTERNS; ++i) {
        unsigned b = 46 + PATTERN_PITCH * i - (i > 5 ? 1 : 0);
        FillBlack(planes, b, 1, masks[i]);
        FillBlack(planes, b + 8, 1, masks[i]);
    }
    return SendLines(manager, planes, 32);
}

int DrawColourTicks(IScpManager* manager, PlaneSet& planes)
{
    planes.Clear();
    for (unsigned i = 0; i < PATTERNS; ++i) {
        FillColour(planes, 23 + 25 * i, 1, 0x80);
        FillColour(planes, 27 + 25 * i, 1, 0x80);
    }
    return SendLines(manager, planes, 32);
}

int DrawReferenceLines(IScpManager* manager, PlaneSet& planes)
{
    planes.Clear();
    for (unsigned i = 0; i < PATTERNS; ++i) {
        FillBlack(planes, 46 + PATTERN_PITCH * i, 1, 0x04);
        FillBlack(planes, 54 + PATTERN_PITCH * i, 1, 0x04);
    }
    return SendLines(manager, planes, 32);
}

int DrawTestLines(IScpManager* manager, PlaneSet& planes)
{
    planes.Clear();
    for (unsigned i = 0; i < PATTERNS; ++i) {
        unsigned b = 46 + PATTERN_PITCH * i + (i >= 8 ? 1 : 0);
        int mask = 0x80 >> (i % 8);
        FillBlack(planes, b, 1, mask);
        FillBlack(planes, b + 8, 1, mask);
    }
    return SendLines(manager, planes, 32);
}

// The elements of the check page.
void SideMarks(PlaneSet& planes)
{
    FillBlack(planes, 200, 1, 0x1F);
    FillBlack(planes, 400, 1, 0x1F);
    FillColour(planes, 106, 1, 0x05);
    FillColour(planes, 194, 1, 0x05);
}

void CrossBar(PlaneSet& planes)
{
    FillColour(planes, 135, 10, 0xFF);
    FillColour(planes, 155, 10, 0xFF);
    planes.Fill(0, 290, 20, 0xFF);
}

void BlackSides(PlaneSet& planes)
{
    FillBlack(planes, 270, 1, 0x80);
    FillBlack(planes, 330, 1, 0x80);
}

void ColourSides(PlaneSet& planes)
{
    FillColour(planes, 135, 1, 0x80);
    FillColour(planes, 165, 1, 0x80);
}

void BlackStem(PlaneSet& planes)
{
    FillBlack(planes, 300, 1, 0x80);
}

void ColourStem(PlaneSet& planes)
{
    FillColour(planes, 150, 1, 0x80);
}

// The centre of the cross: its bar runs on into the extensions.
void CrossCentre(PlaneSet& planes)
{
    CrossBar(planes);
    planes.Fill(0, 250, 20, 0xFF);
    planes.Fill(0, 330, 20, 0xFF);
}

constexpr int LABEL_LINES = GLYPH_ROWS / 2;

// A label row makes some 3500 glyph row copies per plane; with the length
// known here they compile to a few moves instead of a call each.
void CopyGlyphRow(PlaneSet& planes, int plane, unsigned at, const uint8_t* row, unsigned width)
{
    if (width == 7)
        planes.Copy(plane, at, row, 7);
    else if (width == 9)
        planes.Copy(plane, at, row, 9);
    else
        planes.Copy(plane, at, row, width);
}

// One label: up to a prefix and two glyphs, side by side from byte start.
struct Label {
    unsigned start = 0;
    int pieces = 0;
    const uint8_t* glyph[3] = {};
    unsigned width[3] = {};

    void Add(const GlyphImage& image, int index)
    {
        glyph[pieces] = image.Glyph(index);
        width[pieces] = image.width;
        ++pieces;
    }
    unsigned Width() const { return width[0] + width[1] + width[2]; }
};

}  // namespace

int SendPlaneLine(IScpManager* manager, Planes planes, int count, unsigned wideBytes, unsigned narrowBytes)
{
    PlaneLineRecord records[SCP_PLANE_COUNT] = {};
    if (count > SCP_PLANE_COUNT)
        count = SCP_PLANE_COUNT;
    for (int i = 0; i < count; ++i) {
        uint16_t bytes = static_cast<uint16_t>(i < 2 ? wideBytes : narrowBytes);
        records[i].bytes = planes[i];
        records[i].byteCount = bytes;
        records[i].byteCountAgain = bytes;
    }
    return manager->WriteRasterLine(records, 0);
}

int DrawSetA(IScpManager* manager, PlaneSet& planes, int skipMode)
{
    int result = DrawStaircase(manager, planes);
    if (result < 0)
        return result;
    manager->SkipLines(20, skipMode);
    return DrawStaircase(manager, planes);
}

int DrawSetB(IScpManager* manager, PlaneSet& planes)
{
    int result = 0;
    for (int pair = 0; pair < 3 && result >= 0; ++pair) {
        manager->StartBlock(0);
        result = DrawBlackTicks(manager, planes);
        if (result >= 0 && pair < 2)
            result = DrawColourTicks(manager, planes);
    }
    return result;
}

int DrawSetC(IScpManager* manager, PlaneSet& planes)
{
    int result = 0;
    for (int pair = 0; pair < 4 && result >= 0; ++pair) {
        manager->StartBlock(0);
        result = DrawReferenceLines(manager, planes);
        if (result < 0)
            break;
        manager->StartBlock(0);
        result = DrawTestLines(manager, planes);
    }
    return result;
}

int DrawDottedRule(IScpManager* manager, PlaneSet& planes)
{
    planes.Clear();
    for (unsigned b = 0; b < BLACK_BYTES; b += 3)
        FillBlack(planes, b, 1, 0x03);
    return SendLines(manager, planes, 2);
}

int DrawLabelRow(IScpManager* manager, PlaneSet& planes, int prefixImage, int prefixIndex, int labelImage, int count,
                 GlyphImages& glyphs)
{
    const GlyphImage* prefix = prefixImage != 0 ? glyphs.Find(prefixImage) : nullptr;
    const GlyphImage* labels = glyphs.Find(labelImage);
    if ((prefixImage != 0 && !prefix) || !labels)
        return RASTER_E_GLYPHS;
    // Eleven labels at the pattern pitch fill the line (no labels: a blank
    // row); a prefix or label glyph the image does not hold is as missing as the image.
    if (count < 0 || count > PATTERNS || (prefix && (prefixIndex < 0 || prefixIndex >= prefix->glyphs)))
        return RASTER_E_GLYPHS;
    bool numbers = labelImage == IDR_GLYPHS_DIGITS;
    if (!numbers && count > labels->glyphs)
        return RASTER_E_GLYPHS;

    Label row[PATTERNS];
    for (int k = 0; k < count; ++k) {
        Label& label = row[k];
        if (prefix)
            label.Add(*prefix, prefixIndex);
        if (!numbers) {
            label.Add(*labels, k);
        } else if (k + 1 > 9) {
            label.Add(*labels, (k + 1) / 10);
            label.Add(*labels, (k + 1) % 10);
        } else {
            label.Add(*labels, k + 1);
        }
        unsigned centre = 300 - PATTERN_PITCH * (count / 2) + PATTERN_PITCH * k;
        label.start = centre - label.Width() / 2;
    }

    // Every line of the row writes the same bytes, so only the first clears.
    planes.Clear();
    int result = 0;
    for (int line = 0; line < LABEL_LINES && result >= 0; ++line) {
        for (int k = 0; k < count; ++k) {
            const Label& label = row[k];
            unsigned at = label.start;
            for (int piece = 0; piece < label.pieces; ++piece) {
                unsigned width = label.width[piece];
                const uint8_t* upper = label.glyph[piece] + 2 * line * width;
                CopyGlyphRow(planes, 0, at, upper, width);
                CopyGlyphRow(planes, 1, at, upper + width, width);
                at += width;
            }
        }
        result = SendPlaneLine(manager, planes.planes);
    }
    return result;
}

int DrawAccuracyPattern(IScpManager* manager, PlaneSet& planes)
{
    // Each block of the check page: what it adds (null: nothing), whether it
    // starts afresh (cleared, side marks first), how tall it is, and the
    // progress after it.
    struct Block {
        void (*draw)(PlaneSet&);
        bool fresh;
        int lines;
        int progress;  // 0: none
    };
    static const Block blocks[] = {
        {nullptr, true, 72, 250},      {CrossBar, false, 1, 500},    {BlackSides, true, 72, 750},
        {ColourSides, true, 72, 1000}, {BlackSides, true, 72, 1250}, {CrossBar, true, 1, 1500},
        {nullptr, true, 72, 1750},     {BlackStem, false, 72, 2000}, {ColourStem, true, 72, 2250},
        {BlackStem, true, 36, 0},      {CrossCentre, true, 1, 0},    {BlackStem, true, 36, 2500},
        {ColourStem, true, 72, 2750},  {BlackStem, true, 72, 0},
    };
    int result = 0;
    for (const Block& block : blocks) {
        if (block.fresh) {
            planes.Clear();
            SideMarks(planes);
        }
        if (block.draw)
            block.draw(planes);
        result = SendLines(manager, planes, block.lines);
        if (result < 0)
            return result;
        if (block.progress) {
            manager->SetProgress(block.progress);
            PumpMessages();
        }
    }
    return result;
}
