/*
 * Turns page, line and alignment calls into big-endian command packets, holding raster output back
 * so that neighbouring lines travel together. WriteRasterLine compares each line with the previous
 * one and counts it as a repeat or a skip, or encodes it into the band. Page, block, alignment,
 * progress and job end commands flush these stores first. Every packet header goes through
 * Command, while the band's bytes are pulled by the sink through PullBand. Lines are accepted only
 * after OpenPage and then a successful SetPlaneFormats.
 */
#include "RefScpManager.h"

#include <winspool.h>

#include <cstring>

#include "PackBits.h"
#include "render/DriverLibrary.h"
#include "spool/OutputSink.h"
#include "support/DeletingDestructor.h"

namespace {

enum : uint16_t {
    JOB_START = 0x0101,
    JOB_END = 0x0102,
    PAGE_SETUP = 0x0110,
    PLANE_FORMATS = 0x0111,
    END_PAGE = 0x0112,
    RASTER = 0x0120,
    SKIP = 0x0121,
    BLOCK = 0x0122,
    REPEAT = 0x0123,
    ALIGNMENT = 0x0140,
    PROGRESS = 0x0141,
};

constexpr uint8_t METHOD_PACKBITS = 1;
// The line count of SKIP and REPEAT is a 16-bit field, so longer stretches must be split.
constexpr uint32_t MOST_LINES = 0xFFFF;

// Refusals of raster lines, negative as the module expects.
constexpr int SCP_E_OUTSIDE_PAGE = -3;
constexpr int SCP_E_FORMATS = -2;
constexpr int SCP_E_RECORD = -1;

// A line buffer holds two planes of 600 bytes followed by planes of 300, so plane 3 starts at 1200
// + 300 = 1500.
size_t PlaneOffset(int plane)
{
    return plane < 2 ? 600u * plane : 1200u + 300u * (plane - 2);
}
size_t PlaneBytes(int plane)
{
    return plane < 2 ? 600u : 300u;
}

// Writes the high byte first and drops everything above 16 bits, which Put32 relies on for its
// lower half. The returned position lets calls be chained.
uint8_t* Put16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
    return at + 2;
}

uint8_t* Put32(uint8_t* at, uint32_t value)
{
    return Put16(Put16(at, value >> 16), value);
}

bool AllZero(const uint8_t* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (bytes[i])
            return false;
    }
    return true;
}

}  // namespace

CRefScpManager::CRefScpManager(COutputSink* sink, CDriverFileLoader* loader, const RendererProfile& profile)
    : sink(sink), loader(loader), profile(profile)
{
    Restore();
}

DEFINE_DELETING_DESTRUCTOR(CRefScpManager)

int CRefScpManager::Command(uint16_t code, const uint8_t* parameters, size_t length)
{
    uint8_t* payload = command + 4;
    // The length field counts its own two bytes and the code's two, so JOB_START with two
    // parameter bytes announces 6. Parameters may take at most 28 bytes of the 32-byte payload;
    // PAGE_SETUP, the largest, uses 24.
    Put16(Put16(payload, code), static_cast<uint32_t>(4 + length));
    if (length)
        std::memcpy(payload + 4, parameters, length);
    return sink->SendCommand(payload, static_cast<DWORD>(4 + length), 0, 0, 0, 0);
}

// Hands out the next piece of the band, with bandSent keeping the place between calls. A band of
// 10000 bytes and a capacity of 4096 gives pieces of 4096, 4096 and 1808, the third flagged as
// last.
int __cdecl CRefScpManager::PullBand(void* context, uint8_t* destination, DWORD capacity, DWORD* count, void*,
                                     DWORD* last)
{
    CRefScpManager* self = static_cast<CRefScpManager*>(context);
    size_t left = self->bandUsed - self->bandSent;
    size_t chunk = left < capacity ? left : capacity;
    std::memcpy(destination, self->band + self->bandSent, chunk);
    self->bandSent += chunk;
    *count = static_cast<DWORD>(chunk);
    *last = self->bandSent == self->bandUsed ? 1 : 0;
    return 0;
}

int CRefScpManager::FlushBand()
{
    if (bandLines == 0)
        return 0;
    uint8_t parameters[4];
    Put16(parameters, bandLines);
    parameters[2] = bandMask;
    parameters[3] = METHOD_PACKBITS;
    int result = Command(RASTER, parameters, sizeof(parameters));
    // The band can be larger than one packet; the sink pulls it in chunks.
    bandSent = 0;
    // The encoded rows follow only if the RASTER command itself went through.
    if (result >= 0)
        result = sink->SendDataFrom(&CRefScpManager::PullBand, this);
    // The band is emptied after a failure too, so its lines are dropped rather than sent again
    // with later ones.
    bandLines = 0;
    bandUsed = 0;
    return result;
}

// Sends the lines counted in `pending` as commands `code` (REPEAT or SKIP),
// each carrying at most MOST_LINES.
int CRefScpManager::FlushLines(uint32_t& pending, uint16_t code)
{
    int result = 0;
    // 70000 pending lines go out as one command for 65535 and a second for 4465. A failure ends
    // the loop, and the remainder is discarded below.
    while (pending && result >= 0) {
        uint32_t lines = pending < MOST_LINES ? pending : MOST_LINES;
        uint8_t parameters[2];
        Put16(parameters, lines);
        result = Command(code, parameters, sizeof(parameters));
        pending -= lines;
    }
    pending = 0;
    return result;
}

int CRefScpManager::FlushRepeat()
{
    return FlushLines(pendingRepeat, REPEAT);
}

int CRefScpManager::FlushSkip()
{
    return FlushLines(pendingSkip, SKIP);
}

// Runs all three flushes even when an earlier one fails, so nothing stays pending, and then
// reports the first failure.
int CRefScpManager::Flush()
{
    int band = FlushBand();
    int repeat = FlushRepeat();
    int skip = FlushSkip();
    return band < 0 ? band : repeat < 0 ? repeat : skip;
}

void CRefScpManager::Persist()
{
    if (!loader || !loader->printer)
        return;
    BYTE record[4] = {static_cast<BYTE>(setB), static_cast<BYTE>(correction), static_cast<BYTE>(setC), 0};
    SetPrinterDataW(loader->printer, profile.alignmentValue, REG_BINARY, record, sizeof(record));
}

void CRefScpManager::Restore()
{
    if (!loader || !loader->printer)
        return;
    BYTE record[4] = {};
    DWORD type = 0;
    DWORD size = 0;
    // A stored value of another type or size is ignored, which leaves the members at their initial
    // zeros.
    if (GetPrinterDataW(loader->printer, profile.alignmentValue, &type, record, sizeof(record), &size) ==
            ERROR_SUCCESS &&
        type == REG_BINARY && size == sizeof(record)) {
        setB = static_cast<signed char>(record[0]);
        correction = static_cast<signed char>(record[1]);
        setC = static_cast<signed char>(record[2]);
    }
    // Until a job asks for the alignment, the base is the correction this object was loaded with.
    base = correction;
}

int __thiscall CRefScpManager::BeginJob()
{
    // The sink is started before the first command is written to it.
    sink->Start(0, 0);
    inJob = true;
    uint8_t parameters[2];
    Put16(parameters, profile.jobVersion);
    return Command(JOB_START, parameters, sizeof(parameters));
}

int __thiscall CRefScpManager::EndJob()
{
    // A page the program left open stays open: the printer closes it at the
    // job's end.
    Flush();
    inJob = false;
    return Command(JOB_END, nullptr, 0);
}

int __thiscall CRefScpManager::OpenPage(const PageSetupRecord* setup, int, int, int, int, int)
{
    if (!setup)
        return SCP_E_RECORD;
    Flush();
    uint8_t parameters[24];
    uint8_t* at = Put32(parameters, static_cast<uint32_t>(setup->reserved));
    at = Put16(at, setup->unitsX);
    at = Put16(at, setup->unitsY);
    at = Put32(at, static_cast<uint32_t>(setup->pageLength));
    at = Put32(at, static_cast<uint32_t>(setup->pageWidth));
    at = Put16(at, setup->resolutionX);
    at = Put16(at, setup->resolutionY);
    at = Put16(at, setup->value88);
    Put16(at, setup->value1104);
    pageOpen = true;
    // Each page must announce its plane formats again before it can take lines.
    formatsSound = false;
    // Forgetting the previous line keeps the first line of a page from being counted as a repeat
    // of one on the page before.
    havePrevious = false;
    return Command(PAGE_SETUP, parameters, sizeof(parameters));
}

int __thiscall CRefScpManager::ClosePage()
{
    if (!pageOpen)
        return 0;
    Flush();
    pageOpen = false;
    havePrevious = false;
    return Command(END_PAGE, nullptr, 0);
}

int __thiscall CRefScpManager::SetPlaneFormats(PlaneFormatsRecord formats)
{
    // The printer knows one raster model: 1-bit black at 600 dpi, 2-bit colour at 300.
    const PlaneFormat& black = formats.formats[0];
    const PlaneFormat& colour = formats.formats[1];
    // A refused set also clears the flag left by an earlier good one, so WriteRasterLine refuses
    // lines until valid formats arrive.
    formatsSound = pageOpen && formats.count == 2 && black.dpiX == 600 && black.dpiY == 600 &&
                   black.bitsPerPixel == 1 && colour.dpiX == 300 && colour.dpiY == 300 && colour.bitsPerPixel == 2;
    if (!formatsSound)
        return SCP_E_FORMATS;
    // Two bytes of count and six for each of the two formats make 14.
    uint8_t parameters[14];
    uint8_t* at = Put16(parameters, 2);
    for (const PlaneFormat& format : formats.formats) {
        at = Put16(at, format.dpiX);
        at = Put16(at, format.dpiY);
        *at++ = format.bitsPerPixel;
        *at++ = 0;
    }
    return Command(PLANE_FORMATS, parameters, sizeof(parameters));
}

int __thiscall CRefScpManager::WriteRasterLine(const PlaneLineRecord* planes, int)
{
    if (!pageOpen)
        return SCP_E_OUTSIDE_PAGE;
    if (!formatsSound)
        return SCP_E_FORMATS;
    if (!planes)
        return SCP_E_RECORD;
    uint8_t line[LINE_BYTES];
    uint8_t mask = 0;
    for (int p = 0; p < SCP_PLANE_COUNT; ++p) {
        const PlaneLineRecord& record = planes[p];
        uint8_t* row = line + PlaneOffset(p);
        // A plane without data counts as blank; its row is still zeroed because the whole line is
        // compared below.
        if (!record.bytes) {
            std::memset(row, 0, PlaneBytes(p));
            continue;
        }
        // A wrong length is refused before the band, the counters or the previous line change, so
        // the caller's bad line leaves no trace.
        if (record.byteCount != PlaneBytes(p))
            return SCP_E_RECORD;
        std::memcpy(row, record.bytes, PlaneBytes(p));
        if (!AllZero(row, PlaneBytes(p)))
            mask = static_cast<uint8_t>(mask | (1u << p));
    }

    // The comparison uses the unencoded rows of all planes. Of three equal lines with ink, the
    // first enters the band, the second flushes it and sets pendingRepeat to 1, and the third
    // raises that to 2, which later becomes a single REPEAT.
    if (havePrevious && std::memcmp(line, previous, LINE_BYTES) == 0) {
        if (previousBlank) {
            ++pendingSkip;
            return 0;
        }
        // The line being repeated may still sit in the band and has to reach the printer before
        // the REPEAT does.
        int result = FlushBand();
        ++pendingRepeat;
        return result < 0 ? result : 0;
    }
    std::memcpy(previous, line, LINE_BYTES);
    havePrevious = true;
    previousBlank = mask == 0;

    int result = 0;
    // A blank line ends the current band and any repeat, which belong ahead of it in the stream.
    if (mask == 0) {
        int band = FlushBand();
        result = FlushRepeat();
        ++pendingSkip;
        return band < 0 ? band : result < 0 ? result : 0;
    }
    int skip = FlushSkip();
    int repeat = FlushRepeat();
    if (skip < 0 || repeat < 0)
        return skip < 0 ? skip : repeat;
    // One RASTER command has a single mask for all its lines, so a change of planes starts a new
    // band. The space test assumes the worst case of 2 * 605 + 6 * 303 = 3028 bytes per line, so a
    // band also ends once more than 13356 of its 16384 bytes are used.
    if (bandLines && (mask != bandMask || bandLines >= profile.bandLines ||
                      BAND_BYTES - bandUsed < PackBitsBound(600) * 2 + PackBitsBound(300) * 6)) {
        result = FlushBand();
        if (result < 0)
            return result;
    }
    // Rows follow one another in ascending plane order, and planes missing from the mask take no
    // space.
    for (int p = 0; p < SCP_PLANE_COUNT; ++p) {
        if (mask & (1u << p))
            bandUsed += PackBits(line + PlaneOffset(p), PlaneBytes(p), band + bandUsed);
    }
    bandMask = mask;
    ++bandLines;
    return 0;
}

int __thiscall CRefScpManager::SkipLines(int count, int)
{
    if (!pageOpen || count <= 0)
        return 0;
    int band = FlushBand();
    int repeat = FlushRepeat();
    // Adds to blank lines already counted: one blank raster line followed by a skip of 5 goes out
    // as a SKIP of 6.
    pendingSkip += static_cast<uint32_t>(count);
    return band < 0 ? band : repeat;
}

int __thiscall CRefScpManager::StartBlock(int argument)
{
    if (!pageOpen)
        return 0;
    // Lines received so far must precede the block command.
    Flush();
    uint8_t parameters[2];
    Put16(parameters, static_cast<uint32_t>(argument));
    return Command(BLOCK, parameters, sizeof(parameters));
}

int __thiscall CRefScpManager::SetAlignment(signed char b, signed char a, signed char c)
{
    // Pending lines go out first, so they reach the printer ahead of the new values.
    Flush();
    setB = b;
    correction = a;
    setC = c;
    Persist();
    uint8_t parameters[4] = {static_cast<uint8_t>(b), static_cast<uint8_t>(a), static_cast<uint8_t>(c), 0};
    return Command(ALIGNMENT, parameters, sizeof(parameters));
}

int __thiscall CRefScpManager::GetAlignment(uint8_t* record)
{
    // Only a request during a job moves the base. With a base of 2, setting A to 5 outside a job
    // still reports 2; the next request inside a job reports 5, and so do later ones after it
    // ends.
    if (inJob)
        base = correction;
    if (record) {
        record[0] = static_cast<uint8_t>(setB);
        record[1] = static_cast<uint8_t>(base);
        record[2] = static_cast<uint8_t>(setC);
        record[3] = 0;
    }
    return 0;
}

int __thiscall CRefScpManager::SetProgress(int figure)
{
    // Keeps the figure in its place among the lines, at the price of ending a partly filled band.
    Flush();
    uint8_t parameters[4];
    Put32(parameters, static_cast<uint32_t>(figure));
    return Command(PROGRESS, parameters, sizeof(parameters));
}
