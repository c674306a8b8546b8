/*
 * Walks a print job from front to back and stops at the first thing it rejects, returning the
 * offset and the reason as text. CheckJob measures command packets against a length table and the
 * current page state, and passes data packets byte by byte to a RasterStream that a raster command
 * has started. The stream keeps its place between packets, so rows and runs may be split anywhere.
 * No command is accepted until those rows are complete.
 */
#include "JobCheck.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t RowWidth(int plane)
{
    return plane < 2 ? 600 : 300;
}

std::string At(size_t offset, const std::string& what)
{
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "offset %zu: ", offset);
    return prefix + what;
}

uint32_t Be16(const uint8_t* p)
{
    return (uint32_t{p[0]} << 8) | p[1];
}

// The data stream of one RASTER command, fed byte by byte across packets.
class RasterStream {
public:
    // A zero mask means that no plane sends a row, so the stream is complete at once. plane_
    // starts at -1 because NextRow steps before it looks. The run fields need no reset, since a
    // completed stream has no run open.
    void Begin(uint32_t lines, uint8_t mask, uint8_t method)
    {
        linesLeft_ = mask ? lines : 0;
        mask_ = mask;
        method_ = method;
        plane_ = -1;
        if (linesLeft_ != 0)
            NextRow();
    }
    bool Complete() const { return linesLeft_ == 0; }

    // Empty, or why the byte does not fit.
    std::string Feed(uint8_t byte)
    {
        if (Complete())
            return "data beyond the last row of the RASTER command";
        // Method 0 sends plain row bytes; with method 1 the same branch takes the bytes of an open
        // literal run.
        if (method_ == 0 || literalLeft_ > 0) {
            --rowLeft_;
            if (literalLeft_ > 0)
                --literalLeft_;
        } else if (repeatPending_) {
            // This byte is the value to repeat and stands for repeatCount_ bytes of the row.
            rowLeft_ -= repeatCount_;
            repeatPending_ = false;
        } else if (byte < 128) {
            // Codes 0 to 127 announce 1 to 128 literal bytes. The check keeps the unsigned
            // rowLeft_ from wrapping below zero later.
            literalLeft_ = byte + 1u;
            if (literalLeft_ > rowLeft_)
                return "a literal run goes past the row";
        } else if (byte > 128) {
            // Code 129 gives 128 repeats and 255 gives 2. Code 128 matches neither branch and
            // changes nothing.
            repeatCount_ = 257u - byte;
            if (repeatCount_ > rowLeft_)
                return "a repeat run goes past the row";
            repeatPending_ = true;
        }
        if (rowLeft_ == 0 && literalLeft_ == 0 && !repeatPending_)
            NextRow();
        return {};
    }

private:
    void NextRow()
    {
        // With mask 0x05 and two lines the rows are planes 0, 2, 0, 2, of 600, 300, 600 and 300
        // bytes. Passing plane 7 uses up a line; after the last one linesLeft_ is 0, which is what
        // Complete tests.
        do {
            if (++plane_ == 8) {
                plane_ = 0;
                if (--linesLeft_ == 0)
                    return;
            }
        } while (!(mask_ & (1u << plane_)));
        rowLeft_ = RowWidth(plane_);
    }

    uint32_t linesLeft_ = 0;
    uint8_t mask_ = 0;
    uint8_t method_ = 0;
    int plane_ = 0;
    uint32_t rowLeft_ = 0;
    uint32_t literalLeft_ = 0;
    uint32_t repeatCount_ = 0;
    bool repeatPending_ = false;
};

// The fixed payload length of each command.
const std::map<uint16_t, uint32_t> commandLengths = {
    {0x0101, 6}, {0x0102, 4}, {0x0110, 28}, {0x0111, 18}, {0x0112, 4}, {0x0120, 8},
    {0x0121, 6}, {0x0122, 6}, {0x0123, 6},  {0x0140, 8},  {0x0141, 8}, {0x0182, 5},
};

}  // namespace

std::string CheckJob(const std::vector<uint8_t>& job, JobSummary* summary)
{
    JobSummary local;
    // Results are added to what the caller's summary already holds, and an error leaves those
    // gathered so far in it.
    JobSummary& s = summary ? *summary : local;
    RasterStream raster;
    bool inPage = false;
    bool formats = false;
    bool anyLine = false;
    size_t at = 0;
    while (at < job.size()) {
        // A management request may stand between any two packets, even amid raster rows, because
        // the raster state is not consulted here.
        if (job[at] == 0x1B) {
            size_t p = at + 1;
            if (job.size() < p + 2 || job[p] != '&' || job[p + 1] != 'b')
                return At(at, "ESC not followed by &b");
            p += 2;
            size_t count = 0;
            size_t digits = p;
            while (p < job.size() && job[p] >= '0' && job[p] <= '9')
                count = count * 10 + (job[p++] - '0');
            if (p == digits || p >= job.size() || job[p] != 'W')
                return At(at, "management request without count and W");
            // p is inside the job here, so the subtraction cannot wrap, while adding count to p
            // could.
            if (job.size() - (p + 1) < count)
                return At(at, "management request runs past the job");
            ++s.managementRequests;
            at = p + 1 + count;
            continue;
        }
        if (job[at] != 0x24)
            return At(at, "no packet mark");
        if (job.size() - at < 4)
            return At(at, "packet header cut off");
        uint8_t type = job[at + 1];
        uint32_t n = Be16(&job[at + 2]);
        if (type > 1)
            return At(at, "packet type neither data nor command");
        if (job.size() - at - 4 < n)
            return At(at, "packet runs past the end of the job");
        const uint8_t* payload = &job[at + 4];

        if (type == 0) {
            for (uint32_t i = 0; i < n; ++i) {
                std::string wrong = raster.Feed(payload[i]);
                if (!wrong.empty())
                    return At(at + 4 + i, wrong);
            }
        } else {
            if (!raster.Complete())
                return At(at, "command before the raster rows were complete");
            if (n < 4)
                return At(at, "command shorter than its header");
            uint16_t code = static_cast<uint16_t>(Be16(payload));
            auto known = commandLengths.find(code);
            if (known == commandLengths.end())
                return At(at, "unknown command code");
            // n includes the 4-byte command header, so 0x0120 with length 8 has four argument
            // bytes. This match is what lets the cases below index args without further size
            // checks.
            if (Be16(payload + 2) != n || n != known->second)
                return At(at, "command length wrong for its code");
            ++s.commands[code];
            const uint8_t* args = payload + 4;
            switch (code) {
            case 0x0110:
                if (inPage)
                    return At(at, "page set-up inside an open page");
                inPage = true;
                // Every page has to send its own plane formats, and a raster command of its own
                // before a repeat.
                formats = false;
                anyLine = false;
                break;
            case 0x0111: {
                // Big-endian form of the PlaneFormatsRecord values in MsAbiHostRun.cpp: 2, then
                // 600, 600, 1, 0 and 300, 300, 2, 0.
                static const uint8_t expected[14] = {0, 2, 0x02, 0x58, 0x02, 0x58, 1, 0, 0x01, 0x2C, 0x01, 0x2C, 2, 0};
                if (!inPage || !std::equal(args, args + 14, expected))
                    return At(at, "plane formats unsupported");
                formats = true;
                break;
            }
            case 0x0112:
                if (!inPage)
                    return At(at, "end of page outside a page");
                inPage = false;
                break;
            case 0x0120:
                if (!inPage || !formats)
                    return At(at, "raster outside a page or before the plane formats");
                if (Be16(args) == 0 || args[3] > 1)
                    return At(at, "raster line count 0 or unknown method");
                raster.Begin(Be16(args), args[2], args[3]);
                // The lines count even when the mask is 0 and no data follows.
                s.rasterLines += static_cast<int>(Be16(args));
                anyLine = true;
                break;
            case 0x0121:
                if (!inPage)
                    return At(at, "skip outside a page");
                s.skippedLines += static_cast<int>(Be16(args));
                break;
            case 0x0122:
                if (!inPage)
                    return At(at, "block outside a page");
                break;
            case 0x0123:
                if (!inPage || !anyLine)
                    return At(at, "repeat outside a page or before any raster line");
                s.rasterLines += static_cast<int>(Be16(args));
                break;
            case 0x0140:
                // The bytes are signed: 0xE8 is read as -24.
                s.alignments.push_back(
                    {static_cast<int8_t>(args[0]), static_cast<int8_t>(args[1]), static_cast<int8_t>(args[2])});
                break;
            case 0x0182:
                s.serviceActions.push_back(args[0]);
                break;
            case 0x0101:
            case 0x0102:
                inPage = false;
                break;
            default:
                break;
            }
        }
        at += 4 + n;
    }
    if (!raster.Complete())
        return At(at, "job ends inside the raster rows");
    return {};
}
