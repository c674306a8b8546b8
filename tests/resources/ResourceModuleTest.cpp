/*
 * Exercises CResourceModule from copy construction to destruction, mostly against the known
 * resources of testres.dll. A test usually builds a host record, copies it into the object under
 * test and asks that copy for strings, streams or dialogs; the first request loads the DLL. The
 * checks tell three states apart: an invalid object, which loads nothing, a valid one whose DLL is
 * not loaded, and one that holds a module handle. Helper types supply DLL copies under names of
 * their own, pages with a chosen protection and storage in which an object can be destroyed twice.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <string>

#include "HeapHooks.h"
#include "HostResourceRecord.h"
#include "ProgramFolder.h"
#include "TestResIds.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "support/MemBlock.h"
#include "support/MemHandle.h"

namespace {

// The record's size as the host's layout gives it: 20 bytes on x86, 40 on x64.
#if defined(_WIN64)
constexpr DWORD kRecordSize = 40;
#else
// Room for five fields of four bytes, matching the five that ExpectEmpty checks; 40 allows eight
// bytes for each on x64.
constexpr DWORD kRecordSize = 20;
#endif

// Must equal the string TEST_STRING_70 in testres.dll. Its length of 70 characters is what the
// capacity table of the LoadResString test is worked out from.
const wchar_t kString70[] = L"The quick brown fox jumps over the lazy dog, then naps in the shade...";
// One of the bytes is zero, so the stream is compared by size with memcmp and not as a string.
const unsigned char kTestStream[] = {'$', 1, 0, 2, 0xAA, 0xBB};

std::wstring TestResPath()
{
    return FileBesideProgram(L"testres.dll");
}

// A private copy of testres.dll under a name no other code loads, so that a
// test can tell from GetModuleHandleW whether the library is still mapped.
class TempDll {
public:
    // The process id and the counter keep names apart between test runs at the same time and
    // between objects in one run. With `create` false only the path is made, for a DLL that has to
    // be missing at first.
    explicit TempDll(bool create = true)
    {
        wchar_t folder[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, folder);
        path_ = std::wstring(folder) + L"svcres-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++counter_) + L".dll";
        if (create)
            Create();
    }
    // Windows does not delete a DLL that is still mapped as an image, so a TempDll is declared
    // before the objects that load it and is destroyed after them.
    ~TempDll() { DeleteFileW(path_.c_str()); }
    bool Create() { return CopyFileW(TestResPath().c_str(), path_.c_str(), FALSE) != FALSE; }
    const std::wstring& Path() const { return path_; }
    // GetModuleHandleW adds no reference, so asking does not itself keep the library mapped.
    bool Mapped() const { return GetModuleHandleW(path_.c_str()) != nullptr; }

private:
    static inline int counter_ = 0;
    std::wstring path_;
};

// Memory with a chosen protection, optionally followed by a page nobody may
// touch, for the pointer probes.
class Pages {
public:
    explicit Pages(DWORD protection)
    {
        // MEM_COMMIT with a null address reserves the two pages as well as committing them. They
        // start zeroed, which the read-only buffer check relies on.
        base_ = static_cast<unsigned char*>(VirtualAlloc(nullptr, 2 * kPage, MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        // VirtualProtect fails without somewhere to store the previous protection, so `old` is
        // passed although its value is not used.
        VirtualProtect(base_ + kPage, kPage, PAGE_NOACCESS, &old);
        if (protection != PAGE_READWRITE)
            VirtualProtect(base_, kPage, protection, &old);
    }
    // MEM_RELEASE takes the base address with size 0 and gives back both pages together.
    ~Pages() { VirtualFree(base_, 0, MEM_RELEASE); }
    unsigned char* First() const { return base_; }
    unsigned char* Guard() const { return base_ + kPage; }
    static constexpr size_t kPage = 4096;

private:
    unsigned char* base_ = nullptr;
};

// Storage in which a copy is built and destroyed by hand, so that a test can
// run the destructor twice.
struct CopyStorage {
    alignas(CResourceModule) unsigned char bytes[sizeof(CResourceModule)];
    // Placement new leaves the destructor to the caller: when the storage goes out of scope, only
    // raw bytes go with it. A test that calls Make must destroy the object itself.
    CResourceModule* Make(const CResourceModule& source) { return new (bytes) CResourceModule(source); }
};

// The one empty state shared by a copy of a broken record, a copy whose block object got no
// memory, and a destroyed object. IsValid is left to the callers.
void ExpectEmpty(const CResourceModule& object, const char* what)
{
    EXPECT_EQ(kRecordSize, object.size) << what << ": the size stays the record's own";
    EXPECT_EQ(nullptr, object.path) << what;
    EXPECT_EQ(nullptr, object.module) << what;
    EXPECT_EQ(0u, object.length) << what;
    EXPECT_EQ(nullptr, object.block) << what;
}

TEST(ResourceModuleCopy, OwnsAPathCopyThatOutlivesTheHostRecord)
{
    std::unique_ptr<CResourceModule> copy;
    const wchar_t* hostPath = nullptr;
    {
        HostResourceRecord host(TestResPath());
        // A size unlike either value of kRecordSize, so the later check can tell the copy's own
        // size from one taken over from the source.
        host.AsResourceModule()->size = 24;
        hostPath = host.AsResourceModule()->path;
        ASSERT_EQ(1, host.AsResourceModule()->IsValid()) << "a host record with its path in a locked block is valid";
        copy = std::make_unique<CResourceModule>(*host.AsResourceModule());
        EXPECT_NE(hostPath, copy->path) << "the copy keeps a path of its own";
        EXPECT_NE(host.AsResourceModule()->block, copy->block) << "in a block of its own";
    }
    // The host record was destroyed at the end of the block above, so from here on the copy can
    // rely only on what it owns.
    EXPECT_EQ(1, copy->IsValid()) << "the copy does not depend on the host's record";
    EXPECT_EQ(kRecordSize, copy->size) << "the copy's size is the record's own whatever the source says";
    EXPECT_EQ(TestResPath(), copy->path);
    EXPECT_EQ(TestResPath().size(), copy->length);
    EXPECT_EQ(nullptr, copy->module) << "the DLL is loaded on the first request, not by the copy";

    wchar_t text[8] = {};
    EXPECT_EQ(1, copy->LoadResString(TEST_STRING_1, text, 8));
    EXPECT_STREQ(L"X", text);
    EXPECT_NE(nullptr, copy->module) << "the first request loaded the DLL";
}

TEST(ResourceModuleCopy, BrokenSourcesGiveAnEmptyInvalidObject)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas capture nothing.
        void (*breakRecord)(CResourceModule*);
    };
    const Case cases[] = {
        {"length 0", [](CResourceModule* r) { r->length = 0; }},
        {"null path", [](CResourceModule* r) { r->path = nullptr; }},
        {"length above wcslen", [](CResourceModule* r) { ++r->length; }},
        {"length below wcslen", [](CResourceModule* r) { --r->length; }},
    };
    // Each case spoils only the path or the length, so the constructor has to compare the two with
    // each other: a length one too high or one too low is refused just like a null path.
    for (const Case& c : cases) {
        HostResourceRecord host(TestResPath());
        c.breakRecord(host.AsResourceModule());
        CResourceModule copy(*host.AsResourceModule());
        ExpectEmpty(copy, c.name);
        EXPECT_EQ(0, copy.IsValid()) << c.name;
        EXPECT_EQ(nullptr, copy.LoadDialogTemplate(TEST_DIALOG)) << c.name << ": an empty object loads nothing";
        // The handle is still null after the request, so validity is tested before any load is
        // tried.
        EXPECT_EQ(nullptr, copy.module) << c.name << ": and does not try to";

        // An empty object is itself a broken source, with a null path and length 0, so copying it
        // must lead to the same state.
        CResourceModule copyOfEmpty(copy);
        ExpectEmpty(copyOfEmpty, c.name);
        EXPECT_EQ(0, copyOfEmpty.IsValid()) << c.name << ": a copy of an empty object is empty";
    }
}

TEST(ResourceModuleCopy, OutOfMemoryLeavesAnEmptyObjectAndError8)
{
    // The record is built before the refusal is set up, so that its own allocations are not
    // affected.
    HostResourceRecord host(TestResPath());
    // The block object lives in a memory handle of its own: 8 bytes of header
    // in front of it, the handle's overhead around that.
    HeapFailure refuse(sizeof(CMemBlock) + 8 + MemHandleOverhead(0));
    ASSERT_TRUE(refuse.Applied());
    // The marker shows that the 8 checked below was set during the copy and not left over from
    // earlier.
    SetLastError(0xDEADBEEF);
    CResourceModule copy(*host.AsResourceModule());
    EXPECT_EQ(8u, GetLastError()) << "the copy's failed allocation leaves ERROR_NOT_ENOUGH_MEMORY";
    ExpectEmpty(copy, "no room for the path block");
    EXPECT_EQ(0, copy.IsValid());
}

TEST(ResourceModuleCopy, APathBlockWithoutMemoryLeavesTheObjectInvalid)
{
    HostResourceRecord host(TestResPath());
    // The path block: the characters and the terminator, aligned to 4 bytes.
    HeapFailure refuse((host.AsResourceModule()->length + 1) * sizeof(wchar_t) + MemHandleOverhead(3));
    ASSERT_TRUE(refuse.Applied());
    // Here only the memory for the characters is refused. A path of 30 characters would ask for 31
    // * 2 = 62 bytes plus the handle's overhead. The block field is not checked, since the block
    // object itself is not what was refused.
    CResourceModule copy(*host.AsResourceModule());
    EXPECT_EQ(0, copy.IsValid());
    EXPECT_EQ(nullptr, copy.path);
    EXPECT_EQ(0u, copy.length);
    EXPECT_EQ(nullptr, copy.LoadDialogTemplate(TEST_DIALOG));
}

// The result is compared as a number, so any other nonzero value for a valid record would fail
// too.
TEST(ResourceModuleValid, AnswersExactlyOneOrZero)
{
    Pages unreadable(PAGE_NOACCESS);
    Pages unterminated(PAGE_READWRITE);
    // Characters up to the end of the page, the terminator would lie beyond it.
    const size_t chars = Pages::kPage / sizeof(wchar_t);
    // The page holds 4096 / 2 = 2048 characters, indexes 0 to 2047. A search for the terminator
    // would go on to index 2048, the first character of the no-access page, and fault unless the
    // access is guarded.
    auto* text = reinterpret_cast<wchar_t*>(unterminated.First());
    wmemset(text, L'a', chars);
    CMemBlock emptyBlock;

    struct Case {
        const char* name;
        int expected;
        // The lambdas capture nothing, so the pages and the empty block reach them through the
        // second argument.
        void (*change)(CResourceModule*, void*);
        void* argument;
    };
    const Case cases[] = {
        {"intact", 1, [](CResourceModule*, void*) {}, nullptr},
        {"a module handle plays no part", 1,
         [](CResourceModule* r, void*) { r->module = reinterpret_cast<HMODULE>(0x12340000); }, nullptr},
        {"no block", 0, [](CResourceModule* r, void*) { r->block = nullptr; }, nullptr},
        {"a block holding no memory", 0,
         [](CResourceModule* r, void* block) { r->block = static_cast<CMemBlock*>(block); }, &emptyBlock},
        {"a block pointer into a page nobody may read", 0,
         [](CResourceModule* r, void* page) { r->block = static_cast<CMemBlock*>(page); }, unreadable.First()},
        {"an unreadable path", 0, [](CResourceModule* r, void* page) { r->path = static_cast<wchar_t*>(page); },
         unreadable.First()},
        {"a path whose terminator lies in an unreadable page", 0,
         [](CResourceModule* r, void* page) {
             r->path = static_cast<wchar_t*>(page);
             // The length agrees with the characters on the page, so only the terminator that
             // cannot be read is left to make the record invalid.
             r->length = Pages::kPage / sizeof(wchar_t);
         },
         unterminated.First()},
        {"length differs from wcslen", 0, [](CResourceModule* r, void*) { r->length += 3; }, nullptr},
        {"null path", 0, [](CResourceModule* r, void*) { r->path = nullptr; }, nullptr},
    };
    for (const Case& c : cases) {
        HostResourceRecord host(TestResPath());
        // The record releases what it made, so it gets its fields back afterwards.
        unsigned char intact[sizeof(HostResourceRecord)];
        memcpy(intact, static_cast<void*>(&host), sizeof intact);
        c.change(host.AsResourceModule(), c.argument);
        EXPECT_EQ(c.expected, host.AsResourceModule()->IsValid()) << c.name;
        // This has to run before the host record is destroyed at the end of the loop body, or it
        // would try to release pointers it did not make. The check above is therefore an EXPECT: a
        // failing ASSERT would leave the test before the fields are put back.
        memcpy(static_cast<void*>(&host), intact, sizeof intact);
    }
}

// Members are built in the order they are declared, so `host` must stay above `copy`, which reads
// it. Every test gets a new pair, so its first request loads the DLL.
class ResourceModuleTest : public ::testing::Test {
protected:
    HostResourceRecord host{TestResPath()};
    CResourceModule copy{*host.AsResourceModule()};
};

TEST_F(ResourceModuleTest, LoadResStringCopiesAtMostCapacityMinusTwo)
{
    struct Case {
        int capacity;
        int expected;
    };
    // The count is the smaller of capacity - 2 and 70, and not below 0. Capacity 71 gives 69, 72
    // is the first to give the whole string, and 1 gives 0 instead of -1.
    const Case cases[] = {{64, 62}, {71, 69}, {72, 70}, {73, 70}, {256, 70}, {3, 1}, {2, 0}, {1, 0}};
    for (const Case& c : cases) {
        // Larger than the largest capacity of 256, so that the character just past the capacity
        // can be looked at in every case.
        wchar_t buffer[300];
        wmemset(buffer, L'#', 300);
        const int count = copy.LoadResString(TEST_STRING_70, buffer, c.capacity);
        EXPECT_EQ(c.expected, count) << "capacity " << c.capacity;
        // A wrong count has already been reported; going on could index outside the buffer.
        if (count < 0 || count >= c.capacity)
            continue;
        EXPECT_EQ(0, wmemcmp(kString70, buffer, static_cast<size_t>(count)))
            << "capacity " << c.capacity << ": the first characters of the string";
        EXPECT_EQ(L'\0', buffer[count]) << "capacity " << c.capacity << ": terminated after the copy";
        EXPECT_EQ(L'#', buffer[c.capacity]) << "capacity " << c.capacity << ": nothing past the capacity";
    }
}

TEST_F(ResourceModuleTest, LoadResStringWritesNothingWithoutRoom)
{
    wchar_t buffer[16];
    wmemset(buffer, L'#', 16);
    EXPECT_EQ(0, copy.LoadResString(TEST_STRING_70, buffer, 0)) << "capacity 0";
    EXPECT_EQ(0, copy.LoadResString(TEST_STRING_70, buffer, -5)) << "negative capacity";
    EXPECT_EQ(L'#', buffer[0]) << "no terminator either";
    EXPECT_EQ(0, copy.LoadResString(TEST_STRING_70, nullptr, 16)) << "no buffer";

    Pages readOnly(PAGE_READONLY);
    EXPECT_EQ(0, copy.LoadResString(TEST_STRING_70, reinterpret_cast<wchar_t*>(readOnly.First()), 16))
        << "a read-only buffer";
    // The page was zeroed when it was allocated, so a zero here means nothing was written.
    EXPECT_EQ(0, readOnly.First()[0]);

    Pages edge(PAGE_READWRITE);
    // Four characters are writable and the call claims eight, so the other four lie in the
    // no-access page. The whole claimed capacity must be probed before the first character is
    // written.
    auto* lastFour = reinterpret_cast<wchar_t*>(edge.Guard()) - 4;
    wmemset(lastFour, L'#', 4);
    EXPECT_EQ(0, copy.LoadResString(TEST_STRING_70, lastFour, 8)) << "a buffer that runs into an unwritable page";
    EXPECT_EQ(L'#', lastFour[0]) << "its writable part is left alone";
}

TEST_F(ResourceModuleTest, MissingStringGivesZeroAndAnEmptyBuffer)
{
    wchar_t buffer[16];
    wmemset(buffer, L'#', 16);
    EXPECT_EQ(0, copy.LoadResString(999, buffer, 16));
    // Unlike a call without room, a missing string still writes the terminator, so the caller does
    // not read old text.
    EXPECT_EQ(L'\0', buffer[0]);
}

TEST_F(ResourceModuleTest, HasStringBetweenLooksForAnyStringOfTheRange)
{
    // Both ends belong to the range, as the first case shows, and a range whose first id is above
    // its last finds nothing. The other cases also fix the DLL's ids: none lies below
    // TEST_STRING_70, and TEST_STRING_1 lies above it but below 12.
    const struct {
        UINT first;
        UINT last;
        bool found;
    } cases[] = {{TEST_STRING_70, TEST_STRING_70, true},
                 {0, TEST_STRING_70, true},
                 {TEST_STRING_1, 200, true},
                 {12, 200, false},  // past the strings of the DLL
                 {0, TEST_STRING_70 - 1, false},
                 {TEST_STRING_1 + 1, TEST_STRING_1, false}};
    for (const auto& c : cases) {
        // A resource lookup that fails sets the last error, so the search has to put the caller's
        // value back, whether or not it finds a string.
        SetLastError(0xC0FFEE);
        EXPECT_EQ(c.found, copy.HasStringBetween(c.first, c.last)) << c.first << " to " << c.last;
        EXPECT_EQ(0xC0FFEEu, GetLastError()) << "a look leaves the last error";
    }
}

TEST_F(ResourceModuleTest, LoadPrinterStreamGivesTheBytesAndTheirSize)
{
    DWORD size = 0xDEADBEEF;
    const void* data = copy.LoadPrinterStream(TEST_STREAM, &size);
    ASSERT_NE(nullptr, data);
    ASSERT_EQ(sizeof(kTestStream), size);
    EXPECT_EQ(0, memcmp(kTestStream, data, sizeof(kTestStream)));

    // The marker is set again so that the 0 expected below must have been written by the failing
    // call.
    size = 0xDEADBEEF;
    EXPECT_EQ(nullptr, copy.LoadPrinterStream(IDR_STREAM_ACCURACY, &size)) << "a stream the DLL lacks";
    EXPECT_EQ(0u, size) << "a valid object reports size 0 for a missing stream";
}

TEST_F(ResourceModuleTest, LoadCustomResourceTakesIdAndTypeAsSixteenBits)
{
    const auto* data = static_cast<const unsigned char*>(copy.LoadCustomResource(TEST_DATA, RT_SERVICES_DATA));
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(0x2A, data[0]);
    // Adding 0x10000 sets only bit 16, which is lost when the value is cut to 16 bits. Passed on
    // whole, such a value would be taken by FindResourceW as a pointer to a name. Equal pointers
    // show that the same resource was found.
    EXPECT_EQ(data, copy.LoadCustomResource(TEST_DATA, RT_SERVICES_DATA + 0x10000)) << "type taken as 16 bits";
    EXPECT_EQ(data, copy.LoadCustomResource(TEST_DATA + 0x10000, RT_SERVICES_DATA)) << "id taken as 16 bits";
    EXPECT_EQ(nullptr, copy.LoadCustomResource(TEST_DATA, RT_PRINTER_STREAM)) << "right id, wrong type";
    EXPECT_EQ(nullptr, copy.LoadCustomResource(TEST_DATA + 1, RT_SERVICES_DATA)) << "an id the DLL lacks";

    DWORD size = 0;
    EXPECT_EQ(copy.LoadPrinterStream(TEST_STREAM, &size), copy.LoadCustomResource(TEST_STREAM, RT_PRINTER_STREAM))
        << "any integer type can be asked for";
}

TEST_F(ResourceModuleTest, LoadDialogTemplateFindsDialogsByIdWithTheirSize)
{
    DWORD size = 0;
    const DLGTEMPLATE* dialog = copy.LoadDialogTemplate(TEST_DIALOG, &size);
    ASSERT_NE(nullptr, dialog);
    // An extended template starts with a version word followed by the signature 0xFFFF; in a plain
    // template these first two words are the style.
    EXPECT_EQ(0xFFFF, reinterpret_cast<const WORD*>(dialog)[1]) << "an extended template, as the script wrote it";
    // Looks the resource up again without the class, through the handle that the request above
    // filled in; before that request `module` would still be null.
    HRSRC found = FindResourceW(copy.module, MAKEINTRESOURCEW(TEST_DIALOG), RT_DIALOG);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(SizeofResource(copy.module, found), size) << "the size of the template's resource";
    EXPECT_EQ(dialog, copy.LoadDialogTemplate(TEST_DIALOG)) << "the size is only given when asked for";
    size = 0xDEADBEEF;
    EXPECT_EQ(nullptr, copy.LoadDialogTemplate(TEST_DIALOG + 1, &size));
    EXPECT_EQ(0u, size) << "a template that is not there has no size";
}

TEST(ResourceModuleInvalid, LoadsNothingAndLeavesTheSizeAlone)
{
    HostResourceRecord host(TestResPath());
    host.AsResourceModule()->length = 0;
    CResourceModule empty(*host.AsResourceModule());
    // The marker tells apart two failures that both return null: an invalid object leaves the size
    // as it was, while a valid one that finds nothing sets it to 0.
    DWORD size = 0xDEADBEEF;
    EXPECT_EQ(nullptr, empty.LoadPrinterStream(TEST_STREAM, &size));
    EXPECT_EQ(0xDEADBEEFu, size) << "an invalid object does not write the out size";
    EXPECT_EQ(nullptr, empty.LoadCustomResource(TEST_DATA, RT_SERVICES_DATA));
    wchar_t buffer[4] = {L'#', L'#', L'#', L'#'};
    EXPECT_EQ(0, empty.LoadResString(TEST_STRING_1, buffer, 4));
    EXPECT_EQ(L'#', buffer[0]) << "an invalid object writes nothing";
    empty.LoadModule();
    EXPECT_EQ(nullptr, empty.module) << "LoadModule does nothing on an invalid object";
}

TEST(ResourceModuleLoad, ADllThatCannotBeLoadedIsTriedAgainLater)
{
    // Only the path exists so far. The record can still be copied, because validity looks at the
    // path and its length and not at the disk.
    TempDll later(false);
    HostResourceRecord host(later.Path());
    CResourceModule copy(*host.AsResourceModule());
    ASSERT_EQ(1, copy.IsValid()) << "validity does not depend on the DLL";

    EXPECT_EQ(nullptr, copy.LoadDialogTemplate(TEST_DIALOG)) << "the DLL does not exist yet";
    EXPECT_EQ(nullptr, copy.module);
    DWORD size = 0xDEADBEEF;
    EXPECT_EQ(nullptr, copy.LoadPrinterStream(TEST_STREAM, &size));
    EXPECT_EQ(0u, size) << "a valid object whose DLL cannot be loaded reports size 0";
    EXPECT_EQ(1, copy.IsValid()) << "a failed load leaves the object valid";

    // The same object is used again after the file appears. This works only if a failed load
    // leaves `module` null and is not remembered as final.
    ASSERT_TRUE(later.Create());
    EXPECT_NE(nullptr, copy.LoadDialogTemplate(TEST_DIALOG)) << "the next request loads the DLL";
    EXPECT_NE(nullptr, copy.module);
}

TEST(ResourceModuleLoad, LoadModuleReloadsWithoutKeepingAnExtraReference)
{
    TempDll dll;
    {
        HostResourceRecord host(dll.Path());
        CResourceModule copy(*host.AsResourceModule());
        copy.LoadModule();
        ASSERT_NE(nullptr, copy.module);
        // GetModuleHandleW does not report libraries mapped as data files, so equal handles also
        // show that the DLL was loaded as an ordinary module.
        EXPECT_EQ(copy.module, GetModuleHandleW(dll.Path().c_str()));
        // Each load adds a reference, so the second must be balanced by giving up the first.
        // Otherwise the destructor would release one of two and the DLL would still be mapped
        // after the block.
        copy.LoadModule();
        EXPECT_NE(nullptr, copy.module) << "loaded again";
        EXPECT_NE(nullptr, copy.LoadDialogTemplate(TEST_DIALOG));
    }
    EXPECT_FALSE(dll.Mapped()) << "after the object is gone no reference is left";
}

TEST(ResourceModuleDestroy, TwiceReleasesTheLibraryOnce)
{
    TempDll dll;
    // The test's own reference makes the object's releases countable. Loading through the copy
    // takes the count from 1 to 2 and the first destructor call takes it back to 1; a second
    // release would unmap the DLL and fail the Mapped check below.
    HMODULE ours = LoadLibraryExW(dll.Path().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(nullptr, ours);
    {
        HostResourceRecord host(dll.Path());
        CopyStorage storage;
        CResourceModule* copy = storage.Make(*host.AsResourceModule());
        ASSERT_NE(nullptr, copy->LoadDialogTemplate(TEST_DIALOG));
        copy->~CResourceModule();
        ExpectEmpty(*copy, "destroyed once");
        // The second call must find `module` and `block` already null, so the destructor has to
        // clear the fields and not merely release what they point to.
        copy->~CResourceModule();
        ExpectEmpty(*copy, "destroyed twice");
    }
    EXPECT_TRUE(dll.Mapped()) << "our own reference survives: the object freed the library once";
    FreeLibrary(ours);
    // Guards the other direction: had the object released nothing, its reference would remain
    // after ours is given up.
    EXPECT_FALSE(dll.Mapped()) << "and it did free it";
}

TEST(ResourceModuleDestroy, AnEmptyObjectReleasesNothing)
{
    HostResourceRecord host(TestResPath());
    // A null path makes the copy empty from the start, so both destructor calls meet null fields
    // and have to leave them that way.
    host.AsResourceModule()->path = nullptr;
    CopyStorage storage;
    CResourceModule* empty = storage.Make(*host.AsResourceModule());
    empty->~CResourceModule();
    ExpectEmpty(*empty, "empty, destroyed once");
    empty->~CResourceModule();
    ExpectEmpty(*empty, "empty, destroyed twice");
}

}  // namespace
