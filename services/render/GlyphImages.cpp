/*
 * Looks up glyph images on demand and caches the outcome, with Find calling Load at most once per
 * image.
 */
#include "render/GlyphImages.h"

#include <windows.h>

#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "support/Trace.h"

namespace {

bool Load(CResourceModule* resources, int id, GlyphImage* image)
{
    if (!resources)
        return false;
    image->bytes = static_cast<const uint8_t*>(resources->LoadCustomResource(id, RT_SERVICES_DATA));
    if (!image->bytes)
        return false;
    // Looked up again because the pointer alone does not tell the resource's size. The digits need
    // 7 * 72 * 10 = 5040 bytes, the letters 9 * 72 * 11 = 7128.
    HRSRC found = FindResourceExW(resources->module, MAKEINTRESOURCEW(RT_SERVICES_DATA), MAKEINTRESOURCEW(id), 0);
    DWORD size = found ? SizeofResource(resources->module, found) : 0;
    const DWORD needed = image->width * GLYPH_ROWS * static_cast<unsigned>(image->glyphs);
    if (size < needed)
        Trace(L"glyph image %d holds %lu bytes, %lu expected", id, size, needed);
    return size >= needed;
}

}  // namespace

GlyphImages::GlyphImages(CResourceModule* resources) : resources(resources)
{
    // Load computes the expected size from these figures, so they must be set before the first
    // Find.
    digits.image.width = 7;
    digits.image.glyphs = 10;
    letters.image.width = 9;
    letters.image.glyphs = 11;
}

const GlyphImage* GlyphImages::Find(int id)
{
    Entry* entry = id == IDR_GLYPHS_DIGITS ? &digits : id == IDR_GLYPHS_LETTERS ? &letters : nullptr;
    if (!entry)
        return nullptr;
    if (!entry->looked) {
        // Set before loading, so a missing or short image is not tried again.
        entry->looked = true;
        entry->found = Load(resources, id, &entry->image);
    }
    return entry->found ? &entry->image : nullptr;
}
