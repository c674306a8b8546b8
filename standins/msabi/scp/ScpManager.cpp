/*
 * Turns the calls of a print job into big-endian command packets and PackBits raster data for the
 * sink, and records in the process-wide rendererReport what was called and how the sink answered.
 * WriteRasterLine either sends a line or only raises a pending count of blank or repeated lines.
 * ClosePage, StartBlock, SetAlignment and SetProgress call FlushPending before their own command,
 * so the printer sees the lines and commands in call order. OpenPage resets the line history, and
 * EndJob leaves the sink in flush mode until Restart is called.
 */
#include "ScpManager.h"

#include "../common/StackCheck.h"

namespace {

constexpr uint32_t RowWidth(int plane)
{
    return plane < 2 ? WIDE_ROW : NARROW_ROW;
}
constexpr uint32_t RowOffset(int plane)
{
    // The rows lie end to end in last_: plane 1 starts at 600, plane 2 at 1200 and plane 7 at
    // 2700, which makes 3000 bytes in all.
    return plane < 2 ? plane * WIDE_ROW : 2 * WIDE_ROW + (plane - 2) * NARROW_ROW;
}

// A framed JOB_START, written raw: the renderer's one use of slot 13.
const uint8_t jobStartPacket[] = {PACKET_MARK, 1, 0, 6, 0x01, 0x01, 0, 6, 0, 1};
// A framed JOB_END, written through slot 14 while the sink is in flush mode.
const uint8_t jobEndPacket[] = {PACKET_MARK, 1, 0, 4, 0x01, 0x02, 0, 4};

bool AllZero(const uint8_t* bytes, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (bytes[i])
            return false;
    return true;
}

}  // namespace

MsScpManager::~MsScpManager()
{
    ++rendererReport.destroyed;
    // Reads through fileLoader_, so the loader must outlive this object.
    rendererReport.loaderPrinterAtDestroy = ReadField<uintptr_t>(fileLoader_, LOADER_PRINTER_OFFSET);
}

void* MsScpManager::operator new(size_t bytes)
{
    return HeapAlloc(RendererHeap(), HEAP_ZERO_MEMORY, bytes);
}

void MsScpManager::operator delete(void* memory)
{
    // HeapFree succeeds only for memory of the heap it is given, so the counter shows that the
    // object went back to the heap it came from.
    if (memory && HeapFree(RendererHeap(), 0, memory))
        ++rendererReport.freedOnOwnHeap;
}

MsRenderedPage& MsScpManager::Job()
{
    // jobCount is one more than the current index. Before the first job this gives entry 0, and
    // jobs beyond MS_MAX_JOBS share the last entry.
    uint32_t index = rendererReport.jobCount ? rendererReport.jobCount - 1 : 0;
    return rendererReport.jobs[index < MS_MAX_JOBS ? index : MS_MAX_JOBS - 1];
}

void MsScpManager::Note(int slot, int answer, int expected)
{
    // Keeps just the latest answer for a sink slot, while the mismatch count adds up over the
    // whole run.
    rendererReport.answers[slot] = answer;
    if (answer != expected)
        ++rendererReport.answerMismatches;
}

// The file loader's printer handle must be the open job's printer: ask it for
// its driver, as a renderer does to find its data files.
void MsScpManager::CheckPrinter()
{
    ++rendererReport.printerChecks;
    HANDLE printer = ReadField<HANDLE>(fileLoader_, LOADER_PRINTER_OFFSET);
    DWORD needed = 0;
    // With no buffer, a working handle must make the call fail with ERROR_INSUFFICIENT_BUFFER and
    // report a size. Success, another error or a size of 0 counts as a failure.
    if (!printer || GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0)
        ++rendererReport.printerFailures;
}

// Leaves flush mode (and data-stopped state) before anything new is sent.
void MsScpManager::Restart()
{
    Note(5, MS_CHECKED_CALL(rendererReport.stackDrift, sink_->Start(1, 0)), 0);
    flushing_ = false;
}

// Sends one command and returns the sink's answer. The payload is the code, the total size and the
// parameters, so 4 parameter bytes give a size of 8. The payload starts 4 bytes into command_,
// which leaves room in front for the packet header the sink is to write in place.
int MsScpManager::Command(uint16_t code, const uint8_t* parameters, uint32_t length, DWORD force)
{
    uint8_t* payload = command_ + 4;
    uint32_t size = 4 + length;
    Put16(Put16(payload, code), size);
    memcpy(payload + 4, parameters, length);
    // Cleared so that a header left by the previous command cannot pass the check below.
    memset(command_, 0, 4);
    int answer = MS_CHECKED_CALL(rendererReport.stackDrift, sink_->SendCommand(payload, size, 0, 0, force, 0));
    Note(3, answer, 0);
    if (answer == 0 && !IsPacketHeader(command_, 1, size))
        ++rendererReport.headerMismatches;
    return answer;
}

// Sends the pending lines as one SKIP or REPEAT with a 16-bit count, then empties the queue
// whatever the sink answered. Does nothing when no lines are pending.
void MsScpManager::FlushPending()
{
    if (pending_ != Pending::None) {
        uint8_t count[2];
        Put16(count, pendingCount_);
        Command(pending_ == Pending::Skip ? CMD_SKIP : CMD_REPEAT, count, sizeof count);
    }
    pending_ = Pending::None;
    pendingCount_ = 0;
}

// The sink calls this back from SendDataFrom to fetch the encoded line piece by piece. The
// position is kept in the object's pull fields, so they must be set before the sink is called.
// Each piece is limited by pullChunk_, the bytes left and the sink's capacity; with nothing left
// it delivers 0 bytes and sets last.
int __cdecl MsScpManager::PullLine(void* context, uint8_t* destination, DWORD capacity, DWORD* count, void* reserved,
                                   DWORD* last)
{
    auto* self = static_cast<MsScpManager*>(context);
    ++rendererReport.pulls;
    if (reserved)
        ++rendererReport.badArguments;
    uint32_t chunk = self->pullLeft_ < self->pullChunk_ ? self->pullLeft_ : self->pullChunk_;
    if (chunk > capacity)
        chunk = capacity;
    memcpy(destination, self->pullNext_, chunk);
    self->pullNext_ += chunk;
    self->pullLeft_ -= chunk;
    *count = chunk;
    *last = self->pullLeft_ == 0 ? 1 : 0;
    return 0;
}

void MsScpManager::SendLine(const PlaneLine* planes, uint32_t mask)
{
    uint8_t raster[4];
    Put16(raster, 1);
    // Bit p tells the printer that a row for plane p follows. Blank planes are left out of the
    // data, so the mask must match the rows packed below.
    raster[2] = static_cast<uint8_t>(mask);
    raster[3] = METHOD_PACKBITS;
    Command(CMD_RASTER, raster, sizeof raster);

    uint8_t* payload = line_ + 4;
    uint32_t length = 0;
    for (int p = 0; p < PLANES; ++p)
        if (mask & (1u << p))
            length += PackRow(planes[p].bytes, RowWidth(p), payload + length);

    // Bits 2 to 7 are the narrow planes. A line using only planes 0 and 1 goes out in a single
    // SendData call instead.
    if (mask & 0xFC) {
        // Colour lines are pulled in two chunks, so the sink's loop runs to its last flag.
        pullNext_ = payload;
        pullLeft_ = length;
        // Rounded up so that an odd length still takes two pulls: 301 bytes go as 151 and 150,
        // where rounding down would leave a third pull of 1 byte.
        pullChunk_ = (length + 1) / 2;
        Note(1, MS_CHECKED_CALL(rendererReport.stackDrift, sink_->SendDataFrom(&PullLine, this)), 0);
        // Bytes left over mean the sink stopped pulling before the last flag.
        if (pullLeft_ != 0)
            ++rendererReport.answerMismatches;
    } else {
        memset(line_, 0, 4);
        int answer = MS_CHECKED_CALL(rendererReport.stackDrift, sink_->SendData(payload, length, 0));
        Note(2, answer, 0);
        if (answer == 0 && !IsPacketHeader(line_, 0, length))
            ++rendererReport.headerMismatches;
    }
}

int __thiscall MsScpManager::BeginJob()
{
    ++rendererReport.calls[1];
    // Raised before anything uses Job(), which picks its entry from this count.
    if (rendererReport.jobCount < MS_MAX_JOBS)
        ++rendererReport.jobCount;
    CheckPrinter();
    // The previous job may have left the sink in flush mode, so it is restarted before the other
    // calls.
    Restart();
    uint32_t& drift = rendererReport.stackDrift;
    Note(4, MS_CHECKED_CALL(drift, sink_->Query4(1, 2, 3, 4, 5, 6, 7, 8)), 0);
    Note(6, MS_CHECKED_CALL(drift, sink_->Query6(1, 2)), 0);
    Note(8, MS_CHECKED_CALL(drift, sink_->Query8()), 0);
    Note(9, MS_CHECKED_CALL(drift, sink_->Query9()), 0);
    Note(10, MS_CHECKED_CALL(drift, sink_->Query10()), 1);
    // Query10, like the raw writes through slots 13 and 14, is expected to answer 1; the other
    // calls here expect 0.
    Note(11, MS_CHECKED_CALL(drift, sink_->Query11()), 0);
    Note(12, MS_CHECKED_CALL(drift, sink_->Query12()), 0);
    Note(13, MS_CHECKED_CALL(drift, sink_->WriteRaw(jobStartPacket, sizeof jobStartPacket)), 1);
    return 0;
}

int __thiscall MsScpManager::EndJob()
{
    ++rendererReport.calls[2];
    ++Job().ended;
    // Must come before EnterFlushMode: pending lines go out unforced, and flush mode refuses such
    // packets.
    FlushPending();
    uint32_t& drift = rendererReport.stackDrift;
    MS_CHECKED_VOID_CALL(drift, sink_->EnterFlushMode());
    flushing_ = true;

    // In flush mode only forced packets may go out; the probes must be refused without a byte written.
    uint32_t pullsBefore = rendererReport.pulls;
    line_[4] = 0;
    rendererReport.flushRefusedData = MS_CHECKED_CALL(drift, sink_->SendData(line_ + 4, 1, 0));
    // With nothing left to pull, a callback made in spite of flush mode would copy no bytes; the
    // pulls counter would still reveal it.
    pullLeft_ = 0;
    rendererReport.flushRefusedPull = MS_CHECKED_CALL(drift, sink_->SendDataFrom(&PullLine, this));
    if (rendererReport.pulls != pullsBefore)
        ++rendererReport.answerMismatches;

    uint8_t figure[4];
    Put32(figure, 3000);
    // The last argument forces the packet through flush mode. The figure 3000 travels as 00 00 0B
    // B8.
    rendererReport.flushForcedCommand = Command(CMD_PROGRESS, figure, sizeof figure, 1);
    Note(14, MS_CHECKED_CALL(drift, sink_->FlushRaw(jobEndPacket, sizeof jobEndPacket, 0)), 1);
    return 0;
}

int __thiscall MsScpManager::OpenPage(const PageSetup* setup, int a, int b, int c, int d, int n)
{
    ++rendererReport.calls[3];
    int32_t* args = Job().openArgs;
    args[0] = a;
    args[1] = b;
    args[2] = c;
    args[3] = d;
    args[4] = n;
    memcpy(rendererReport.setup, setup, sizeof rendererReport.setup);
    // Without this, the first line of a page could be sent as a repeat of a line on the page
    // before. Pending lines are dropped here, not sent; ClosePage has already flushed those of a
    // closed page.
    hasLast_ = false;
    pending_ = Pending::None;
    pendingCount_ = 0;

    // Written field by field because the printer wants big-endian values, while the record holds
    // them in x86 order. The fields add up to 24 bytes: 4+2+2+4+4+2+2+2+2.
    uint8_t parameters[24];
    uint8_t* at = Put32(parameters, static_cast<uint32_t>(setup->reserved));
    at = Put16(Put16(at, setup->unitsX), setup->unitsY);
    at = Put32(Put32(at, static_cast<uint32_t>(setup->pageLength)), static_cast<uint32_t>(setup->pageWidth));
    at = Put16(Put16(at, setup->resolutionX), setup->resolutionY);
    Put16(Put16(at, setup->wordA), setup->wordB);
    Command(CMD_PAGE_SETUP, parameters, sizeof parameters);
    return 0;
}

int __thiscall MsScpManager::ClosePage()
{
    ++rendererReport.calls[4];
    ++Job().closed;
    // Sent before END_PAGE so that trailing blank or repeated lines still belong to this page.
    FlushPending();
    Command(CMD_END_PAGE, nullptr, 0);
    return 0;
}

int __thiscall MsScpManager::SetPlaneFormats(PlaneFormats formats)
{
    ++rendererReport.calls[5];
    memcpy(rendererReport.formats, &formats, sizeof rendererReport.formats);
    // 2 bytes of count plus two entries of 6 bytes. Both entries are sent, whatever count says.
    uint8_t parameters[14];
    uint8_t* at = Put16(parameters, static_cast<uint32_t>(formats.count));
    for (const PlaneFormatEntry& entry : formats.entries) {
        at = Put16(Put16(at, entry.dpiX), entry.dpiY);
        *at++ = entry.bitsPerPixel;
        *at++ = entry.zero;
    }
    Command(CMD_PLANE_FORMATS, parameters, sizeof parameters);
    return 0;
}

// Sorts a line into blank, repeated or new. Blank and repeated lines are only counted; a new line
// is sent and becomes the one later lines are compared with. For lines A, A, blank, A the stream
// is RASTER, REPEAT 1, SKIP 1 and a pending REPEAT 1, because a blank line does not replace the
// stored A. A malformed record returns -1 before the queue or the stored line is touched.
int __thiscall MsScpManager::WriteRasterLine(const PlaneLine* planes, int zero)
{
    ++rendererReport.calls[6];
    ++Job().lines;
    if (zero != 0)
        ++rendererReport.badArguments;

    uint32_t mask = 0;
    bool same = hasLast_;
    for (int p = 0; p < PLANES; ++p) {
        const PlaneLine& plane = planes[p];
        uint32_t width = RowWidth(p);
        if (!plane.bytes || plane.byteCount != width || plane.byteCountAgain != width || plane.zero != 0 ||
            !AllZero(plane.reserved, sizeof plane.reserved)) {
            ++rendererReport.badLineRecords;
            return -1;
        }
        if (!AllZero(plane.bytes, width))
            mask |= 1u << p;
        // Stays true only while all planes so far match the stored line; last_ is not read until
        // hasLast_ is set.
        same = same && memcmp(last_ + RowOffset(p), plane.bytes, width) == 0;
    }

    // Blank is tested first, so a line without any set bit is a skip and never a repeat.
    Pending kind = mask == 0 ? Pending::Skip : same ? Pending::Repeat : Pending::None;
    // A change of kind sends the old count first, which keeps the lines in order. A full count of
    // 65535 is sent too, as one more would not fit the 16-bit field; counting then restarts at 1.
    if (kind != pending_ || pendingCount_ == 0xFFFF)
        FlushPending();
    if (kind != Pending::None) {
        pending_ = kind;
        ++pendingCount_;
        return 0;
    }
    SendLine(planes, mask);
    for (int p = 0; p < PLANES; ++p)
        memcpy(last_ + RowOffset(p), planes[p].bytes, RowWidth(p));
    // Set only after all planes are copied, so last_ holds a complete line from here on.
    hasLast_ = true;
    return 0;
}

int __thiscall MsScpManager::SkipLines(int count, int one)
{
    ++rendererReport.calls[7];
    MsRenderedPage& job = Job();
    ++job.skipCalls;
    job.skippedLines += static_cast<uint32_t>(count);
    if (one != 1)
        ++rendererReport.badArguments;
    // Skips join blank raster lines in the same count: 5 blank lines and a skip of 10 give one
    // SKIP 15. If the sum would pass 65535, as with 65530 and 10, the old count is sent and the
    // new one starts at 10.
    if (pending_ != Pending::Skip || pendingCount_ + static_cast<uint32_t>(count) > 0xFFFF)
        FlushPending();
    pending_ = Pending::Skip;
    pendingCount_ += static_cast<uint32_t>(count);
    return 0;
}

int __thiscall MsScpManager::StartBlock(int zero)
{
    ++rendererReport.calls[11];
    ++Job().blocks;
    if (zero != 0)
        ++rendererReport.badArguments;
    // The lines counted so far belong before the block. The stored line is kept, so a repeat may
    // refer to a line sent before the block began.
    FlushPending();
    const uint8_t argument[2] = {0, 0};
    Command(CMD_BLOCK, argument, sizeof argument);
    return 0;
}

int __thiscall MsScpManager::SetAlignment(signed char setB, signed char setA, signed char setC)
{
    ++rendererReport.calls[13];
    // Only the first MS_MAX_ALIGNMENTS settings are stored, but the count keeps rising past them.
    if (rendererReport.alignmentCount < MS_MAX_ALIGNMENTS)
        rendererReport.alignments[rendererReport.alignmentCount] = MsAlignment{setB, setA, setC, 0};
    ++rendererReport.alignmentCount;
    CheckPrinter();
    // After EndJob the sink refuses unforced packets, so it has to be restarted before the pending
    // lines and the alignment command are sent.
    if (flushing_)
        Restart();
    FlushPending();
    const uint8_t values[4] = {static_cast<uint8_t>(setB), static_cast<uint8_t>(setA), static_cast<uint8_t>(setC), 0};
    Command(CMD_ALIGNMENT, values, sizeof values);
    return 0;
}

// Answers from the report without asking the printer. The caller's record must have room for 4
// bytes; the held correction goes in the second and the rest are zero.
int __thiscall MsScpManager::GetAlignment(uint8_t* record)
{
    ++rendererReport.calls[14];
    ++rendererReport.getAlignmentCount;
    record[0] = 0;
    record[1] = static_cast<uint8_t>(rendererReport.heldCorrection);
    record[2] = 0;
    record[3] = 0;
    return 0;
}

int __thiscall MsScpManager::SetProgress(int figure)
{
    ++rendererReport.calls[26];
    MsRenderedPage& job = Job();
    if (job.progressCount < MS_MAX_PROGRESS)
        job.progress[job.progressCount] = figure;
    ++job.progressCount;
    // Puts the progress figure after the lines it follows, at the cost of splitting a run of blank
    // or repeated lines into two commands.
    FlushPending();
    uint8_t parameters[4];
    Put32(parameters, static_cast<uint32_t>(figure));
    Command(CMD_PROGRESS, parameters, sizeof parameters);
    return 0;
}

// Positions the module never calls: counted, so the test sees any call.
void __thiscall MsScpManager::Reserved8()
{
    // The index is the method's position in the interface table, so it must change with the table
    // if slots are ever moved.
    ++rendererReport.calls[8];
}
void __thiscall MsScpManager::Reserved9()
{
    ++rendererReport.calls[9];
}
void __thiscall MsScpManager::Reserved10()
{
    ++rendererReport.calls[10];
}
void __thiscall MsScpManager::Reserved12()
{
    ++rendererReport.calls[12];
}
void __thiscall MsScpManager::Reserved15()
{
    ++rendererReport.calls[15];
}
void __thiscall MsScpManager::Reserved16()
{
    ++rendererReport.calls[16];
}
void __thiscall MsScpManager::Reserved17()
{
    ++rendererReport.calls[17];
}
void __thiscall MsScpManager::Reserved18()
{
    ++rendererReport.calls[18];
}
void __thiscall MsScpManager::Reserved19()
{
    ++rendererReport.calls[19];
}
void __thiscall MsScpManager::Reserved20()
{
    ++rendererReport.calls[20];
}
void __thiscall MsScpManager::Reserved21()
{
    ++rendererReport.calls[21];
}
void __thiscall MsScpManager::Reserved22()
{
    ++rendererReport.calls[22];
}
void __thiscall MsScpManager::Reserved23()
{
    ++rendererReport.calls[23];
}
void __thiscall MsScpManager::Reserved24()
{
    ++rendererReport.calls[24];
}
void __thiscall MsScpManager::Reserved25()
{
    ++rendererReport.calls[25];
}
