// The tables and records that other modules see, checked against the positions
// a Microsoft-built host or renderer uses. A pointer to a virtual member
// function tells the byte offset of its slot (VirtualSlot.h), so a moved,
// added or removed virtual shows as a changed number here. Field offsets are
// checked at compile time.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "VirtualSlot.h"
#include "interface/HostRecords.h"
#include "render/DriverLibrary.h"
#include "render/ScpManager.h"
#include "resources/ResourceModule.h"
#include "spool/OutputSink.h"
#include "support/MemBlock.h"

namespace {

// Microsoft's compiler gives a class one scalar deleting destructor in slot 0;
// GCC would give two entries for a C++ virtual destructor, so none may exist.
static_assert(!std::has_virtual_destructor_v<CMemBlock>, "CMemBlock has no virtual destructor");
// A destructor declared virtual here would take two table entries under GCC and push SendDataFrom
// from slot 1 to slot 2 for a renderer that calls by position.
static_assert(!std::has_virtual_destructor_v<COutputSink>, "slot 0 of the sink is a plain member");
static_assert(!std::has_virtual_destructor_v<CPacketSink>, "slot 0 of the sink is a plain member");
static_assert(!std::has_virtual_destructor_v<CSpoolerSink>, "slot 0 of the sink is a plain member");
static_assert(!std::has_virtual_destructor_v<IScpManager>, "slot 0 of the manager is a plain member");
static_assert(!std::has_virtual_destructor_v<CDriverFileLoader>, "slot 0 of the loader is a plain member");
// With final, no class can derive from these two, so an object behind a pointer to either has
// exactly the table and the size checked in this file.
static_assert(std::is_final_v<CSpoolerSink> && std::is_final_v<CDriverFileLoader>,
              "the concrete shared classes cannot grow a derived table");

// Field offsets a foreign module reads or writes: on x86 as the 32-bit tables
// give them; on x64 pointers, handles and the host object take 8 bytes, 32-bit
// numbers keep 4, with natural alignment.
#if defined(_WIN64)
static_assert(sizeof(CResourceModule) == 40, "resource record: 40 bytes");
// The x86 record has the same five fields 4 bytes apart, 20 bytes in all. Here each field starts
// on a multiple of 8, so one that is narrower than 8 bytes is followed by padding.
static_assert(offsetof(CResourceModule, size) == 0 && offsetof(CResourceModule, path) == 8 &&
                  offsetof(CResourceModule, module) == 16 && offsetof(CResourceModule, length) == 24 &&
                  offsetof(CResourceModule, block) == 32,
              "resource record: size, path, module, length, block");
// The table pointer takes 8 bytes and leaves 24 for the four fields, against 4 and 16 on x86. Four
// 32-bit fields would give 24 bytes in all, so the total also shows that pointer-sized ones have
// grown.
static_assert(sizeof(CMemBlock) == 32, "block: table pointer then four fields");
// The size is checked besides the offsets because padding could hide a host object narrowed to 32
// bits: the fields after it might keep their places while the upper half of the pointer was lost.
static_assert(offsetof(HostPageParams, hostObject) == 8 && offsetof(HostPageParams, printerName) == 24 &&
                  sizeof(HostPageParams::hostObject) == 8,
              "parameter record: a pointer-sized host object at 8, printer name at 24");
// This table is written out as a structure, so offsetof gives the slot directly: 24 / 8 = 3 for
// GetDriverSetting. The first three keep the order that COM prescribes for IUnknown.
static_assert(offsetof(IHostDriverSettingsVtbl, QueryInterface) == 0 &&
                  offsetof(IHostDriverSettingsVtbl, AddRef) == 8 && offsetof(IHostDriverSettingsVtbl, Release) == 16 &&
                  offsetof(IHostDriverSettingsVtbl, GetDriverSetting) == 24,
              "settings interface: slots 0 to 3");
// The table pointer fills bytes 0 to 7. dataStopped and flushMode lie 4 bytes apart and share one
// 8-byte unit, so widening the first to a pointer-sized type would move the second off 28.
static_assert(offsetof(CPacketSink, fixedA) == 8 && offsetof(CPacketSink, buffer) == 16 &&
                  offsetof(CPacketSink, dataStopped) == 24 && offsetof(CPacketSink, flushMode) == 28 &&
                  offsetof(CPacketSink, startValue) == 32,
              "packet sink fields follow the table");
// GCC may place the first field of a derived class in the tail padding of its base, while
// Microsoft's compiler starts it after the padded base. With startValue at 32, a 4-byte value ends
// at 36, and a 4-byte fixedB could slip in there instead of standing at 40.
static_assert(offsetof(CSpoolerSink, fixedB) == 40 && offsetof(CSpoolerSink, job) == 48 && sizeof(CSpoolerSink) == 56,
              "spooler sink: fixedB at 40 (not in the base's padding), job at 48, 56 bytes");
static_assert(offsetof(CDriverFileLoader, printer) == 8 && sizeof(CDriverFileLoader) == 16,
              "file loader: table, then the printer handle");
// One pointer and nothing else: a data member added to the interface would raise this size and
// shift the fields of every class built on it.
static_assert(sizeof(IScpManager) == 8, "the manager interface is a table pointer only");
// The four fields from 8 to 14 stand 2 bytes apart on both architectures. What changes is the
// space around them: 8 bytes before them here against 4 on x86, and a record end at 24 against 16.
static_assert(sizeof(PlaneLineRecord) == 24 && offsetof(PlaneLineRecord, byteCount) == 8 &&
                  offsetof(PlaneLineRecord, zero) == 10 && offsetof(PlaneLineRecord, byteCountAgain) == 12 &&
                  offsetof(PlaneLineRecord, reserved) == 14,
              "plane line record layout");
#else
// Five fields of 4 bytes each, without padding.
static_assert(sizeof(CResourceModule) == 20, "resource record: 20 bytes");
static_assert(offsetof(CResourceModule, size) == 0 && offsetof(CResourceModule, path) == 4 &&
                  offsetof(CResourceModule, module) == 8 && offsetof(CResourceModule, length) == 12 &&
                  offsetof(CResourceModule, block) == 16,
              "resource record: size, path, module, length, block");
static_assert(sizeof(CMemBlock) == 20, "block: table pointer then four fields");
static_assert(offsetof(HostPageParams, hostObject) == 4 && offsetof(HostPageParams, printerName) == 12,
              "parameter record: host object at 4, printer name at 12");
// The same slots as on x64 with 4-byte entries: 12 / 4 = 3 for GetDriverSetting.
static_assert(offsetof(IHostDriverSettingsVtbl, QueryInterface) == 0 &&
                  offsetof(IHostDriverSettingsVtbl, AddRef) == 4 && offsetof(IHostDriverSettingsVtbl, Release) == 8 &&
                  offsetof(IHostDriverSettingsVtbl, GetDriverSetting) == 12,
              "settings interface: slots 0 to 3");
static_assert(offsetof(CPacketSink, fixedA) == 4 && offsetof(CPacketSink, buffer) == 8 &&
                  offsetof(CPacketSink, dataStopped) == 12 && offsetof(CPacketSink, flushMode) == 16 &&
                  offsetof(CPacketSink, startValue) == 20,
              "packet sink fields follow the table");
// startValue at 20 can fill the base up to 24, so unlike on x64 there is no tail padding that
// would make the two compilers disagree about fixedB.
static_assert(offsetof(CSpoolerSink, fixedB) == 24 && offsetof(CSpoolerSink, job) == 28 && sizeof(CSpoolerSink) == 32,
              "spooler sink: fixedB at 24, job at 28, 32 bytes");
static_assert(offsetof(CDriverFileLoader, printer) == 4 && sizeof(CDriverFileLoader) == 8,
              "file loader: table, then the printer handle");
static_assert(sizeof(IScpManager) == 4, "the manager interface is a table pointer only");
static_assert(sizeof(PlaneLineRecord) == 16 && offsetof(PlaneLineRecord, byteCount) == 4 &&
                  offsetof(PlaneLineRecord, zero) == 6 && offsetof(PlaneLineRecord, byteCountAgain) == 8 &&
                  offsetof(PlaneLineRecord, reserved) == 10,
              "plane line record layout");
#endif
// The same on both architectures.
static_assert(sizeof(PageSetupRecord) == 24 && offsetof(PageSetupRecord, unitsX) == 4 &&
                  offsetof(PageSetupRecord, unitsY) == 6 && offsetof(PageSetupRecord, pageLength) == 8 &&
                  offsetof(PageSetupRecord, pageWidth) == 12 && offsetof(PageSetupRecord, resolutionX) == 16 &&
                  offsetof(PageSetupRecord, resolutionY) == 18 && offsetof(PageSetupRecord, value88) == 20 &&
                  offsetof(PageSetupRecord, value1104) == 22,
              "page set-up record layout");
// A format is 6 bytes with no padding to 8, so two of them follow the first 4 bytes: 4 + 2 * 6 =
// 16.
static_assert(sizeof(PlaneFormatsRecord) == 16 && offsetof(PlaneFormatsRecord, formats) == 4 &&
                  sizeof(PlaneFormat) == 6 && offsetof(PlaneFormat, bitsPerPixel) == 4,
              "plane formats record layout");
// GCC passes a class with a non-trivial copy constructor or destructor by hidden reference, while
// Microsoft's compiler on x86 builds the copy on the stack itself. A callee built by the other
// compiler would then read an address as if it were the record.
static_assert(std::is_trivially_copyable_v<PlaneFormatsRecord>, "passed by value: plain bytes only");

// Results other compilers read from EAX as 32-bit values.
static_assert(std::is_same_v<decltype(std::declval<CMemBlock&>().Unlock()), BOOL> &&
                  std::is_same_v<decltype(std::declval<CMemBlock&>().IsValid()), BOOL>,
              "block booleans are 32-bit");
// This also stops the build when the callback can no longer be called with these six arguments,
// for instance after one was added or dropped.
static_assert(
    std::is_same_v<std::invoke_result_t<SinkPullCallback, void*, uint8_t*, DWORD, DWORD*, void*, DWORD*>, int>,
    "the pull callback answers an int");

// The slot of a pointer to a virtual member function, -1 for one that is not
// a virtual of this class's own table.
template <typename Pmf>
long SlotOf(Pmf member)
{
    const long offset = VirtualSlotOffset(member);
    // The sign is tested first because sizeof is unsigned: dividing a negative offset by it would
    // give a huge positive number. The division makes one expected number serve both
    // architectures, as offset 24 on x64 and 12 on x86 are both slot 3.
    return offset < 0 ? -1 : static_cast<long>(offset / sizeof(void*));
}

// One row of a table check. The slot is worked out while the list is built, which lets members of
// quite different signatures stand in one list of plain numbers.
struct SlotCase {
    const char* member;
    long actual;
    long expected;
};

// A macro, because the member's name is needed both as text and as a member pointer:
// SLOT(CMemBlock, Free, 1) gives "CMemBlock::Free", the slot found and 1. A member that was
// removed or renamed stops the build here.
#define SLOT(Class, Member, slot)                         \
    SlotCase                                              \
    {                                                     \
#Class "::" #Member, SlotOf(&Class::Member), slot \
    }

// Uses EXPECT, so that a failure does not end the list. One virtual inserted in the middle shifts
// those after it, and the first member reported then shows where it went in.
void ExpectSlots(std::initializer_list<SlotCase> cases)
{
    for (const SlotCase& c : cases)
        EXPECT_EQ(c.expected, c.actual) << c.member << " must sit in slot " << c.expected;
}

}  // namespace

// Unlike the sinks, the manager and the loader, the block has an ordinary member in slot 0: its
// table starts with Alloc.
TEST(TableLayout, MemBlockHasTheHostsTenSlots)
{
    ExpectSlots({SLOT(CMemBlock, Alloc, 0), SLOT(CMemBlock, Free, 1), SLOT(CMemBlock, GetTracker, 2),
                 SLOT(CMemBlock, GetSize, 3), SLOT(CMemBlock, Lock, 4), SLOT(CMemBlock, LockParts, 5),
                 SLOT(CMemBlock, ReAlloc, 6), SLOT(CMemBlock, Fill, 7), SLOT(CMemBlock, Unlock, 8),
                 SLOT(CMemBlock, IsValid, 9)});
}

TEST(TableLayout, SinkTablesHaveFifteenSlotsInTheRendererOrder)
{
    // The base has the first thirteen positions, 0 to 12. The two derived sinks are checked for
    // the same thirteen, since a renderer calls by position whichever class is behind the pointer.
    ExpectSlots({SLOT(COutputSink, DeletingDestructor, 0), SLOT(COutputSink, SendDataFrom, 1),
                 SLOT(COutputSink, SendData, 2), SLOT(COutputSink, SendCommand, 3), SLOT(COutputSink, Fixed4, 4),
                 SLOT(COutputSink, Start, 5), SLOT(COutputSink, Fixed6, 6), SLOT(COutputSink, EnterFlushMode, 7),
                 SLOT(COutputSink, Fixed8, 8), SLOT(COutputSink, Fixed9, 9), SLOT(COutputSink, Fixed10, 10),
                 SLOT(COutputSink, Fixed11, 11), SLOT(COutputSink, Fixed12, 12)});
    // An override keeps the slot of the member it overrides. If its signature stopped matching, it
    // would become a new virtual behind the inherited ones, and its number here would change.
    // WriteRaw and FlushRaw follow at 13 and 14.
    ExpectSlots({SLOT(CPacketSink, DeletingDestructor, 0), SLOT(CPacketSink, SendDataFrom, 1),
                 SLOT(CPacketSink, SendData, 2), SLOT(CPacketSink, SendCommand, 3), SLOT(CPacketSink, Fixed4, 4),
                 SLOT(CPacketSink, Start, 5), SLOT(CPacketSink, Fixed6, 6), SLOT(CPacketSink, EnterFlushMode, 7),
                 SLOT(CPacketSink, Fixed8, 8), SLOT(CPacketSink, Fixed9, 9), SLOT(CPacketSink, Fixed10, 10),
                 SLOT(CPacketSink, Fixed11, 11), SLOT(CPacketSink, Fixed12, 12), SLOT(CPacketSink, WriteRaw, 13),
                 SLOT(CPacketSink, FlushRaw, 14)});
    // The concrete sink may override members but has to keep the fifteen positions of its base.
    ExpectSlots({SLOT(CSpoolerSink, DeletingDestructor, 0), SLOT(CSpoolerSink, SendDataFrom, 1),
                 SLOT(CSpoolerSink, SendData, 2), SLOT(CSpoolerSink, SendCommand, 3), SLOT(CSpoolerSink, Fixed4, 4),
                 SLOT(CSpoolerSink, Start, 5), SLOT(CSpoolerSink, Fixed6, 6), SLOT(CSpoolerSink, EnterFlushMode, 7),
                 SLOT(CSpoolerSink, Fixed8, 8), SLOT(CSpoolerSink, Fixed9, 9), SLOT(CSpoolerSink, Fixed10, 10),
                 SLOT(CSpoolerSink, Fixed11, 11), SLOT(CSpoolerSink, Fixed12, 12), SLOT(CSpoolerSink, WriteRaw, 13),
                 SLOT(CSpoolerSink, FlushRaw, 14)});
}

// The unused positions are part of the contract, because they hold the later ones in place.
// Without Unused8, StartBlock would move from 11 to 10 and SetProgress from 26 to 25.
TEST(TableLayout, ScpManagerHasTwentySevenPositions)
{
    ExpectSlots({SLOT(IScpManager, DeletingDestructor, 0),
                 SLOT(IScpManager, BeginJob, 1),
                 SLOT(IScpManager, EndJob, 2),
                 SLOT(IScpManager, OpenPage, 3),
                 SLOT(IScpManager, ClosePage, 4),
                 SLOT(IScpManager, SetPlaneFormats, 5),
                 SLOT(IScpManager, WriteRasterLine, 6),
                 SLOT(IScpManager, SkipLines, 7),
                 SLOT(IScpManager, Unused8, 8),
                 SLOT(IScpManager, Unused9, 9),
                 SLOT(IScpManager, Unused10, 10),
                 SLOT(IScpManager, StartBlock, 11),
                 SLOT(IScpManager, Unused12, 12),
                 SLOT(IScpManager, SetAlignment, 13),
                 SLOT(IScpManager, GetAlignment, 14),
                 SLOT(IScpManager, Unused15, 15),
                 SLOT(IScpManager, Unused16, 16),
                 SLOT(IScpManager, Unused17, 17),
                 SLOT(IScpManager, Unused18, 18),
                 SLOT(IScpManager, Unused19, 19),
                 SLOT(IScpManager, Unused20, 20),
                 SLOT(IScpManager, Unused21, 21),
                 SLOT(IScpManager, Unused22, 22),
                 SLOT(IScpManager, Unused23, 23),
                 SLOT(IScpManager, Unused24, 24),
                 SLOT(IScpManager, Unused25, 25),
                 SLOT(IScpManager, SetProgress, 26)});
}

// A virtual declared ahead of the destructor would move it to slot 1, and a foreign caller that
// destroys the loader through slot 0 would run the wrong function.
TEST(TableLayout, FileLoaderDestructorIsSlotZero)
{
    ExpectSlots({SLOT(CDriverFileLoader, DeletingDestructor, 0)});
}
