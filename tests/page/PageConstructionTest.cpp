/*
 * Checks how a CHostServicesPage is built, judged valid and destroyed. Each test fills a
 * TestHostRecords, builds a page from it and then reads the page's fields directly. The records
 * outlive the page, because their settings object counts the AddRef and Release calls that are
 * compared after the page is gone. Bad input is tried in two ways: broken before construction,
 * where the page must end up empty, and broken afterwards on a good page, where only the validity
 * answer may change. Two more tests follow the reference count of the resource DLL and the
 * destructor called on storage the page does not own.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <new>

#include "PageFixture.h"
#include "ProgramFolder.h"
#include "page/HostServicesPage.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"

namespace {

const wchar_t PRINTER[] = L"Construction Test Printer";

TEST(PageConstruction, ValidPageCopiesWhatItKeepsAndTakesOneReference)
{
    TestHostRecords records(L"pagetestres.dll", PRINTER);
    records.Params()->hostObject = 0x1234;
    auto page = MakePage<CHostServicesPage>(records, 1, 0);

    EXPECT_EQ(1, page->IsPageValid()) << "a page built from good records must be valid";
    ASSERT_NE(nullptr, page->printerName);
    // The pointers must differ while the text is equal; either check alone would also pass for a
    // borrowed pointer or for a wrong copy.
    EXPECT_NE(records.Params()->printerName, page->printerName) << "the page keeps its own copy of the name";
    EXPECT_STREQ(PRINTER, page->printerName);
    // The length counts characters without the terminating null, so it is 25 for this name.
    EXPECT_EQ(wcslen(PRINTER), page->nameLength);
    EXPECT_EQ(0x1234u, page->hostObject);
    EXPECT_EQ(records.Settings(), page->host);
    ASSERT_NE(nullptr, page->resources);
    EXPECT_NE(records.Resources(), page->resources) << "the page keeps its own copy of the resource module";
    EXPECT_NE(records.resources.path, page->resources->path);
    EXPECT_EQ(0, page->busy);
    EXPECT_EQ(ServicesInstance(), page->instance);
    EXPECT_EQ(1u, page->primeEnabled);
    EXPECT_EQ(0u, page->noticeEnabled);
    // Both counts are read while the page still lives, so a reference given back too early would
    // show here and not be hidden by the destructor's own Release.
    EXPECT_EQ(1, records.settings.AddRefCalls());
    EXPECT_EQ(0, records.settings.ReleaseCalls());

    EXPECT_EQ(nullptr, page->scpLibrary);
    EXPECT_EQ(nullptr, page->outputSink);
    EXPECT_EQ(nullptr, page->buildScpManager);
    EXPECT_EQ(nullptr, page->scpManager);
    EXPECT_EQ(nullptr, page->jobPrinter);
    EXPECT_EQ(nullptr, page->fileLoader.printer);

    page.reset();
    EXPECT_EQ(1, records.settings.ReleaseCalls()) << "destroying the page gives its one reference back";
}

// One set of constructor input with a single fault. The two flags say whether that pointer is
// passed (true) or replaced by null (false), and hostObject is passed as it stands, with 0 as the
// broken value.
struct BrokenRecords {
    const char* name;
    const char* what;
    DWORD hostObject;
    bool printerName;
    bool hostInterface;
};

class FailedConstruction : public testing::TestWithParam<BrokenRecords> {};

TEST_P(FailedConstruction, CompletesAsAnInvalidPageAndReleasesEverythingOnce)
{
    const BrokenRecords& broken = GetParam();
    TestHostRecords records(L"pagetestres.dll", PRINTER);
    records.Params()->hostObject = broken.hostObject;
    if (!broken.printerName)
        records.Params()->printerName = nullptr;

    // A marker value goes in first, so the 87 expected below cannot be an error left over from an
    // earlier call.
    SetLastError(0xDEADBEEF);
    // The constructor is called directly, since one case has to pass a null interface in place of
    // the one the records hold.
    PagePtr<CHostServicesPage> page(new CHostServicesPage(records.Resources(), records.Params(),
                                                          broken.hostInterface ? records.Settings() : nullptr,
                                                          ServicesInstance(), 1, 0));
    EXPECT_EQ(87u, GetLastError()) << broken.what << ": construction must leave ERROR_INVALID_PARAMETER";
    EXPECT_EQ(0, page->IsPageValid()) << broken.what;
    EXPECT_EQ(nullptr, page->resources) << broken.what << ": nothing may stay taken";
    EXPECT_EQ(nullptr, page->printerName) << broken.what;
    EXPECT_EQ(nullptr, page->host) << broken.what;
    EXPECT_EQ(0u, page->hostObject) << broken.what;

    page.reset();
    // The two counts are compared with each other and not with a fixed number, so the test holds
    // whether construction failed before or after it took the interface.
    EXPECT_EQ(records.settings.AddRefCalls(), records.settings.ReleaseCalls())
        << broken.what << ": every AddRef has exactly one Release";
}

// The first string becomes part of the test's name, where googletest allows no spaces; the second
// is the readable form for failure messages.
INSTANTIATE_TEST_SUITE_P(Records, FailedConstruction,
                         testing::Values(BrokenRecords{"HostObjectZero", "host object 0", 0, true, true},
                                         BrokenRecords{"NullPrinterName", "null printer name", 0x5EED, false, true},
                                         BrokenRecords{"NoHostInterface", "no host interface", 0x5EED, true, false}),
                         [](const testing::TestParamInfo<BrokenRecords>& info) { return info.param.name; });

TEST(PageConstruction, InvalidResourceModuleLeavesAnEmptyPageWithoutTakingTheInterface)
{
    TestHostRecords records(L"pagetestres.dll", PRINTER);
    // The length is wrong only while the constructor runs. It is put back straight afterwards, so
    // the records are consistent again for the rest of the test.
    records.resources.length += 1;  // no longer the length of the path
    auto page = MakePage<CHostServicesPage>(records);
    records.resources.length -= 1;
    EXPECT_EQ(0, page->IsPageValid());
    EXPECT_EQ(nullptr, page->resources);
    EXPECT_EQ(0, records.settings.AddRefCalls()) << "an early stop takes nothing from the host";
    page.reset();
    EXPECT_EQ(0, records.settings.ReleaseCalls());
}

TEST(PageConstruction, DestroyingThePageUnloadsItsResourceDllOnce)
{
    // Our own reference keeps the DLL mapped; the page adds one and must give exactly that back.
    const std::wstring dll = FileBesideProgram(L"pagebareres.dll");
    // The count of loads goes from 1 here to 2 when the page's copy loads the DLL, back to 1 when
    // the page is destroyed, and to 0 with FreeLibrary below.
    HMODULE ours = LoadLibraryW(dll.c_str());
    ASSERT_NE(nullptr, ours);
    TestHostRecords records(L"pagebareres.dll", PRINTER);
    auto page = MakePage<CHostServicesPage>(records);
    DWORD size = 0;
    ASSERT_NE(nullptr, page->resources->LoadPrinterStream(IDR_STREAM_CLEAN, &size)) << "the page's copy loads the DLL";
    page.reset();
    // GetModuleHandleW adds no reference, so asking does not disturb the count being tested.
    EXPECT_EQ(ours, GetModuleHandleW(dll.c_str())) << "the page freed the DLL too often";
    FreeLibrary(ours);
    EXPECT_EQ(nullptr, GetModuleHandleW(dll.c_str())) << "the page kept the DLL loaded";
}

TEST(PageConstruction, DestructorWithoutTheDeleteFlagKeepsTheStorage)
{
    TestHostRecords records(L"pagetestres.dll", PRINTER);
    alignas(CHostServicesPage) unsigned char storage[sizeof(CHostServicesPage)];
    // Placement new builds the page in the local array, so it is held by a plain pointer: an owner
    // that deletes would try to free stack memory.
    auto* page = new (storage)
        CHostServicesPage(records.Resources(), records.Params(), records.Settings(), ServicesInstance(), 1, 0);
    ASSERT_EQ(1, page->IsPageValid());
    // With flag 0 the call runs the destructor but frees nothing, and it returns the address it
    // was called on.
    EXPECT_EQ(static_cast<void*>(storage), page->DeletingDestructor(0)) << "slot 0 answers the object's address";
    EXPECT_EQ(1, records.settings.ReleaseCalls()) << "the destructor ran";
    EXPECT_EQ(nullptr, page->resources) << "the storage is still ours to read";
    EXPECT_EQ(nullptr, page->printerName);
}

// One way to spoil a valid page. The lambdas given below capture nothing, so they convert to this
// plain function pointer.
struct FieldBreak {
    const char* name;
    void (*apply)(CServicesPage&);
};

class BrokenPage : public testing::TestWithParam<FieldBreak> {};

TEST_P(BrokenPage, IsNotValid)
{
    TestHostRecords records(L"pagetestres.dll", PRINTER);
    auto page = MakePage<CHostServicesPage>(records);
    ASSERT_EQ(1, page->IsPageValid());

    // The fields are put back before the page is destroyed.
    CResourceModule* savedResources = page->resources;
    wchar_t* savedName = page->printerName;
    DWORD savedLength = page->nameLength;
    IHostDriverSettings* savedHost = page->host;
    DWORD savedObject = page->hostObject;
    GetParam().apply(*page);
    EXPECT_EQ(0, page->IsPageValid()) << GetParam().name;
    page->resources = savedResources;
    page->printerName = savedName;
    page->nameLength = savedLength;
    page->host = savedHost;
    page->hostObject = savedObject;
    // Valid again once the fields are back: the answer follows the present fields and is not
    // remembered from the failed check.
    EXPECT_EQ(1, page->IsPageValid());
}

// Each case changes a single field, so a failing test names the condition that was not checked.
// NameLengthDiffers, for example, makes the length 26 for a name of 25 characters.
INSTANTIATE_TEST_SUITE_P(Fields, BrokenPage,
                         testing::Values(FieldBreak{"NoResources", [](CServicesPage& p) { p.resources = nullptr; }},
                                         FieldBreak{"NoPrinterName", [](CServicesPage& p) { p.printerName = nullptr; }},
                                         FieldBreak{"NameLengthDiffers", [](CServicesPage& p) { p.nameLength += 1; }},
                                         FieldBreak{"NoHostInterface", [](CServicesPage& p) { p.host = nullptr; }},
                                         FieldBreak{"HostObjectZero", [](CServicesPage& p) { p.hostObject = 0; }}),
                         [](const testing::TestParamInfo<FieldBreak>& info) { return info.param.name; });

}  // namespace
