#pragma once
#include <cstdint>

class CResourceModule;

// Glyph images: 72 rows of glyphs of a fixed byte width, one after another.
constexpr int GLYPH_ROWS = 72;

struct GlyphImage {
    const uint8_t* bytes = nullptr;
    unsigned width = 0;  // bytes per glyph row
    int glyphs = 0;

    const uint8_t* Glyph(int index) const { return bytes + static_cast<unsigned>(index) * width * GLYPH_ROWS; }
};

// The glyph images of one rendered job: image 297 (digits 0..9, 7 bytes wide)
// and 298 (letters A..K, 9 bytes wide), each looked up in the resources the
// first time a label row asks for it and kept for the rest of the job. The
// resource module must stay loaded while the job runs.
class GlyphImages final {
public:
    explicit GlyphImages(CResourceModule* resources);
    GlyphImages(const GlyphImages&) = delete;
    GlyphImages& operator=(const GlyphImages&) = delete;

    // The image, or null when the resources lack it, hold it shorter than its
    // layout (its glyphs would be read from past its end), or id is another.
    const GlyphImage* Find(int id);

private:
    struct Entry {
        bool looked = false;
        bool found = false;
        GlyphImage image;
    };

    CResourceModule* resources;
    Entry digits;
    Entry letters;
};
