/*
 * Acts as the manager in tests and turns the calls it receives into short texts that can be
 * compared as a list. Raster lines are stored in full for pixel checks, but in the call list a run
 * of them is a single count, which is written out as soon as another call is recorded. The page
 * set-up and plane formats are copied for later inspection. If a sink is set, EndJob and
 * SetAlignment also send a command through it.
 */
#include "RecordingScp.h"

#include <cstring>

#include "spool/OutputSink.h"

// The leftmost pixel is the top bit of its byte. Pixels beyond the stored bytes read as blank, so
// a plane that was handed over without data counts as empty.
bool RecordingScp::Line::Black(int plane, int x) const
{
    const std::vector<uint8_t>& bytes = planes[plane];
    size_t at = static_cast<size_t>(x / 8);
    return at < bytes.size() && (bytes[at] & (0x80 >> (x % 8)));
}

bool RecordingScp::Line::Colour(int plane, int x) const
{
    // A colour pixel covers two 600-dpi pixels.
    const std::vector<uint8_t>& bytes = planes[plane];
    // Pixels 368 and 369 both map to colour pixel 184, the top bit of byte 23.
    int pixel = x / 2;
    size_t at = static_cast<size_t>(pixel / 8);
    return at < bytes.size() && (bytes[at] & (0x80 >> (pixel % 8)));
}

std::vector<int> RecordingScp::Line::BlackPixels(int plane) const
{
    std::vector<int> set;
    for (int x = 0; x < static_cast<int>(planes[plane].size()) * 8; ++x) {
        if (Black(plane, x))
            set.push_back(x);
    }
    return set;
}

std::vector<int> RecordingScp::Line::ColourPixels(int plane) const
{
    std::vector<int> set;
    // Positions are in 600-dpi pixels, 16 to a colour byte, so a set bit is reported as two
    // neighbouring positions.
    for (int x = 0; x < static_cast<int>(planes[plane].size()) * 16; ++x) {
        if (Colour(plane, x))
            set.push_back(x);
    }
    return set;
}

// Adds the open run of lines to a copy and leaves the recorder untouched, so it can be asked in
// the middle of a drawing without splitting the count.
std::vector<std::string> RecordingScp::Calls() const
{
    std::vector<std::string> all = calls;
    if (pendingLines)
        all.push_back("Lines " + std::to_string(pendingLines));
    return all;
}

// The open run of lines has to be written first, or the list would show this call ahead of lines
// that came before it. An empty text closes the run and adds nothing else.
void RecordingScp::Record(const std::string& call)
{
    if (pendingLines) {
        calls.push_back("Lines " + std::to_string(pendingLines));
        pendingLines = 0;
    }
    if (!call.empty())
        calls.push_back(call);
}

std::string RecordingScp::CallText() const
{
    std::string text;
    for (const std::string& call : calls)
        text += (text.empty() ? "" : "; ") + call;
    if (pendingLines)
        text += "; Lines " + std::to_string(pendingLines);
    return text;
}

void* __thiscall RecordingScp::DeletingDestructor(unsigned flags)
{
    // The fixture owns the double; the module only says it is done with it.
    Record("Destroy " + std::to_string(flags));
    ++destroyed;
    return this;
}

int __thiscall RecordingScp::BeginJob()
{
    Record("BeginJob");
    return 0;
}
int __thiscall RecordingScp::EndJob()
{
    Record("EndJob");
    Write(0x02);
    return 0;
}

void RecordingScp::Write(uint8_t command)
{
    // Without a sink the command is dropped; the call itself has been recorded by then.
    if (!sink)
        return;
    // The sink frames the packet in the 4 bytes in front of the payload.
    uint8_t packet[4 + 2] = {0, 0, 0, 0, 0x01, command};
    sink->SendCommand(packet + 4, 2, 0, 0, 0, 0);
}

int __thiscall RecordingScp::OpenPage(const PageSetupRecord* page, int a, int b, int c, int d, int n)
{
    setup = *page;
    Record("Open " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " + std::to_string(d) +
           " " + std::to_string(n));
    return 0;
}

int __thiscall RecordingScp::ClosePage()
{
    Record("Close");
    return 0;
}

int __thiscall RecordingScp::SetPlaneFormats(PlaneFormatsRecord given)
{
    formats = given;
    Record("Formats");
    return 0;
}

// Returns failResult for the line whose number, counted from 0, equals failLine. That line is
// stored and counted like the others, so tests see it in the record.
int __thiscall RecordingScp::WriteRasterLine(const PlaneLineRecord* planes, int zero)
{
    Line line;
    for (int i = 0; i < SCP_PLANE_COUNT; ++i) {
        const PlaneLineRecord& record = planes[i];
        if (record.bytes)
            line.planes[i].assign(record.bytes, record.bytes + record.byteCount);
        // A record must carry its byte count twice and a zero. A mismatch becomes an entry of its
        // own, which breaks the expected call list instead of passing unnoticed.
        if (record.byteCount != record.byteCountAgain || record.zero != 0)
            Record("BadRecord " + std::to_string(i));
    }
    if (zero != 0)
        Record("BadLineArgument");
    int number = static_cast<int>(lines.size());
    lines.push_back(std::move(line));
    ++pendingLines;
    return number == failLine ? failResult : 0;
}

int __thiscall RecordingScp::SkipLines(int count, int one)
{
    Record("Skip " + std::to_string(count) + " " + std::to_string(one));
    return 0;
}

int __thiscall RecordingScp::StartBlock(int zero)
{
    Record("Block " + std::to_string(zero));
    return 0;
}

// The order is set B, set A, set C, and the recorded text keeps it: "36 -24 0" means 36 for set B
// and -24 for set A.
int __thiscall RecordingScp::SetAlignment(signed char setB, signed char setA, signed char setC)
{
    Record("SetAlignment " + std::to_string(setB) + " " + std::to_string(setA) + " " + std::to_string(setC));
    Write(0x40);
    return 0;
}

int __thiscall RecordingScp::GetAlignment(uint8_t* record)
{
    // Copies the whole alignment array, so the caller's buffer must be at least that long. Tests
    // set byte 1 to choose the current correction.
    std::memcpy(record, alignment, sizeof(alignment));
    Record("GetAlignment");
    return 0;
}

int __thiscall RecordingScp::SetProgress(int figure)
{
    // Recording the figure also ends the current run of lines, which is why the accuracy pattern
    // shows up as separate counts between its progress figures.
    Record("Progress " + std::to_string(figure));
    return 0;
}

// Never called by the module; a call shows up in the record.
void __thiscall RecordingScp::Unused8()
{
    Record("Unused8");
}
void __thiscall RecordingScp::Unused9()
{
    Record("Unused9");
}
void __thiscall RecordingScp::Unused10()
{
    Record("Unused10");
}
void __thiscall RecordingScp::Unused12()
{
    Record("Unused12");
}
void __thiscall RecordingScp::Unused15()
{
    Record("Unused15");
}
void __thiscall RecordingScp::Unused16()
{
    Record("Unused16");
}
void __thiscall RecordingScp::Unused17()
{
    Record("Unused17");
}
void __thiscall RecordingScp::Unused18()
{
    Record("Unused18");
}
void __thiscall RecordingScp::Unused19()
{
    Record("Unused19");
}
void __thiscall RecordingScp::Unused20()
{
    Record("Unused20");
}
void __thiscall RecordingScp::Unused21()
{
    Record("Unused21");
}
void __thiscall RecordingScp::Unused22()
{
    Record("Unused22");
}
void __thiscall RecordingScp::Unused23()
{
    Record("Unused23");
}
void __thiscall RecordingScp::Unused24()
{
    Record("Unused24");
}
void __thiscall RecordingScp::Unused25()
{
    Record("Unused25");
}
