// ServicesInit through the real services.dll, loaded and called as the host does.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "ImportPatch.h"
#include "ProgramFolder.h"
#include "ServicesHost.h"
#include "TestHost.h"
#include "TraceCapture.h"
#include "page/HostServicesPage.h"
#include "resources/ResourceIds.h"

namespace {

// Put into the last error before a call: finding it afterwards shows that the call left the last
// error alone, and another value shows that the call set it.
constexpr DWORD SENTINEL = 0xC0FFEE;

// Values the out-parameters hold before a call, to see whether it wrote them.
const auto UNTOUCHED_INSTANCE = reinterpret_cast<HINSTANCE>(0x5A5A0001);
const auto UNTOUCHED_PROC = reinterpret_cast<DLGPROC>(0x5A5A0002);
const auto UNTOUCHED_PAGE = reinterpret_cast<CServicesPage*>(0x5A5A0003);
const auto UNTOUCHED_TEMPLATE = reinterpret_cast<const DLGTEMPLATE*>(0x5A5A0004);

// A page of memory that can be read but not written.
class ReadOnlyPage {
public:
    ReadOnlyPage() : memory(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))
    {
        // Filled with the untouched values, so that only the write protection differs.
        auto* words = static_cast<const void**>(memory);
        words[0] = UNTOUCHED_INSTANCE;
        words[1] = reinterpret_cast<const void*>(UNTOUCHED_PROC);
        words[2] = UNTOUCHED_PAGE;
        words[3] = UNTOUCHED_TEMPLATE;
        DWORD old = 0;
        // Protected only after the four words are written, since those writes would fault on a
        // read-only page.
        VirtualProtect(memory, 4096, PAGE_READONLY, &old);
    }
    ~ReadOnlyPage() { VirtualFree(memory, 0, MEM_RELEASE); }
    // Slots are one pointer wide, so slot 3 starts at byte 24 on x64 and at byte 12 on x86. The
    // caller picks T to suit the value stored in that slot.
    template <typename T>
    T* At(int slot) const
    {
        return reinterpret_cast<T*>(static_cast<char*>(memory) + sizeof(void*) * slot);
    }

private:
    void* memory;
};

// The last four bytes of a writable page, followed by a read-only page: room
// for a 32-bit value but not for a pointer of x64. An out-parameter placed
// there must be refused on x64, where each out-parameter takes 8 bytes.
class HalfWritableSlot {
public:
    // Two pages in one allocation, so they are adjacent; only the second loses its write access.
    HalfWritableSlot() : memory(VirtualAlloc(nullptr, 8192, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))
    {
        DWORD old = 0;
        VirtualProtect(static_cast<char*>(memory) + 4096, 4096, PAGE_READONLY, &old);
    }
    ~HalfWritableSlot() { VirtualFree(memory, 0, MEM_RELEASE); }
    template <typename T>
    T* At() const
    {
        // Offset 4092: a 4-byte write ends at 4095, still in the writable page, while an 8-byte
        // write would reach 4099 and touch the read-only one.
        return reinterpret_cast<T*>(static_cast<char*>(memory) + 4096 - 4);
    }

private:
    void* memory;
};

// Gives each test a host of its own with services.dll loaded but no page made yet. A failed load
// is a fatal failure in SetUp, so the test body does not run.
class HostTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.Load()) << "services.dll beside the test: " << host.Problem(); }

    ServicesHost host{TestHostOptions()};
};

// The seven arguments of one call, the host's good ones unless a case spoils them.
struct InitCall {
    CResourceModule* resources;
    HostPageParams* params;
    IHostDriverSettings* settings;
    HINSTANCE* outInstance;
    DLGPROC* outProc;
    CServicesPage** outPage;
    const DLGTEMPLATE** outTemplate;
};

// What a case may use to spoil a call.
struct Spoilers {
    // References to objects of the test body, which must outlive the call that a case spoils with
    // them.
    HostResourceRecord& invalidResources;
    const ReadOnlyPage& readOnly;
    const HalfWritableSlot& halfWritable;
};

// One way to spoil a good call, with the text of the check that must catch it. A case should break
// one thing only, as the test accepts a single trace line naming this check.
struct BadCall {
    const char* name;
    const wchar_t* check;  // the check the trace names
    // May replace an argument of the call or change the parameter record behind params, which is
    // the test's own copy.
    std::function<void(InitCall&, const Spoilers&)> spoil;
};

// HostTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ServicesInitRefuses : public HostTest, public testing::WithParamInterface<BadCall> {};

TEST_P(ServicesInitRefuses, WithInvalidParameterAndWritesNothing)
{
    // A record apart from the host's own, which stays valid for the cases that spoil something
    // else.
    HostResourceRecord spoiltResources(TestHostOptions().resourcePath);
    spoiltResources.length += 1;  // no longer the length of the path: IsValid answers 0
    // A copy, because cases such as NoPrinterName write through call.params and must not change
    // the host's record.
    HostPageParams spoiltParams = *host.Params().Get();
    ReadOnlyPage readOnly;
    HalfWritableSlot halfWritable;

    HINSTANCE instance = UNTOUCHED_INSTANCE;
    DLGPROC proc = UNTOUCHED_PROC;
    CServicesPage* page = UNTOUCHED_PAGE;
    const DLGTEMPLATE* dialogTemplate = UNTOUCHED_TEMPLATE;
    InitCall call{host.Resources().AsResourceModule(),
                  &spoiltParams,
                  host.Settings().Interface(),
                  &instance,
                  &proc,
                  &page,
                  &dialogTemplate};
    GetParam().spoil(call, Spoilers{spoiltResources, readOnly, halfWritable});

    TraceCapture trace(host.Module());
    ASSERT_TRUE(SetModuleTraceSwitch(host, trace, true));
    // Set after the trace is switched on, directly before the call, so the preparations cannot
    // disturb the last error being tested.
    SetLastError(SENTINEL);
    const BOOL result = host.ServicesInit()(call.resources, call.params, call.settings, call.outInstance, call.outProc,
                                            call.outPage, call.outTemplate);
    EXPECT_FALSE(result);
    EXPECT_EQ(87u, GetLastError()) << "ERROR_INVALID_PARAMETER";
    // The text stops after "(value " because the value differs from case to case. For NoParams the
    // line must contain "services.dll: ServicesInit refused: params readable (value ".
    const std::wstring line = std::wstring(L"services.dll: ServicesInit refused: ") + GetParam().check + L" (value ";
    // Both counts are needed: one line in total shows that the call stopped at the first failed
    // check, and one match shows that it was the intended check.
    EXPECT_EQ(1u, trace.Lines().size()) << "one line, and it names the check:" << trace.Listing();
    EXPECT_EQ(1u, trace.Containing(line).size()) << trace.Listing();
    // Where a case redirects one out-parameter, its local variable proves nothing, but the other
    // three still show whether the module wrote before all checks had passed.
    EXPECT_EQ(UNTOUCHED_INSTANCE, instance) << "out instance written";
    EXPECT_EQ(UNTOUCHED_PROC, proc) << "out dialog procedure written";
    EXPECT_EQ(UNTOUCHED_PAGE, page) << "out page written";
    EXPECT_EQ(UNTOUCHED_TEMPLATE, dialogTemplate) << "out template written";
    EXPECT_EQ(0, host.Settings().AddRefCalls()) << "no page may be made before the checks pass";
}

// The address 16 is not null but lies in the lowest 64 KB, which Windows keeps unmapped, so only a
// real test for readability refuses it. Likewise the read-only slots get past a null test and fail
// only a test for write access; their numbers 0 to 3 follow the order of the out-parameters. The
// half-writable cases are for x64 alone, because on x86 a pointer fits into the 4 bytes.
const BadCall BAD_CALLS[] = {
    BadCall{"InvalidResources", L"resources->IsValid() == 1",
            [](InitCall& c, const Spoilers& s) { c.resources = s.invalidResources.AsResourceModule(); }},
    BadCall{"NoResources", L"resources readable", [](InitCall& c, const Spoilers&) { c.resources = nullptr; }},
    BadCall{"NoParams", L"params readable", [](InitCall& c, const Spoilers&) { c.params = nullptr; }},
    BadCall{"UnreadableParams", L"params readable",
            [](InitCall& c, const Spoilers&) { c.params = reinterpret_cast<HostPageParams*>(16); }},
    BadCall{"NoPrinterName", L"params->printerName != nullptr",
            [](InitCall& c, const Spoilers&) { c.params->printerName = nullptr; }},
    BadCall{"NoHostObject", L"params->hostObject != 0", [](InitCall& c, const Spoilers&) { c.params->hostObject = 0; }},
    BadCall{"NoSettings", L"host readable", [](InitCall& c, const Spoilers&) { c.settings = nullptr; }},
    BadCall{"NoOutInstance", L"outInstance writable", [](InitCall& c, const Spoilers&) { c.outInstance = nullptr; }},
    BadCall{"NoOutProc", L"outDialogProc writable", [](InitCall& c, const Spoilers&) { c.outProc = nullptr; }},
    BadCall{"NoOutPage", L"outPage writable", [](InitCall& c, const Spoilers&) { c.outPage = nullptr; }},
    BadCall{"NoOutTemplate", L"outTemplate writable", [](InitCall& c, const Spoilers&) { c.outTemplate = nullptr; }},
    BadCall{"ReadOnlyOutInstance", L"outInstance writable",
            [](InitCall& c, const Spoilers& s) { c.outInstance = s.readOnly.At<HINSTANCE>(0); }},
    BadCall{"ReadOnlyOutProc", L"outDialogProc writable",
            [](InitCall& c, const Spoilers& s) { c.outProc = s.readOnly.At<DLGPROC>(1); }},
    BadCall{"ReadOnlyOutPage", L"outPage writable",
            [](InitCall& c, const Spoilers& s) { c.outPage = s.readOnly.At<CServicesPage*>(2); }},
    BadCall{"ReadOnlyOutTemplate", L"outTemplate writable",
            [](InitCall& c, const Spoilers& s) { c.outTemplate = s.readOnly.At<const DLGTEMPLATE*>(3); }},
#if defined(_WIN64)
    // Room for 4 bytes only: enough for a 32-bit value, not for an x64 pointer.
    BadCall{"HalfWritableOutInstance", L"outInstance writable",
            [](InitCall& c, const Spoilers& s) { c.outInstance = s.halfWritable.At<HINSTANCE>(); }},
    BadCall{"HalfWritableOutPage", L"outPage writable",
            [](InitCall& c, const Spoilers& s) { c.outPage = s.halfWritable.At<CServicesPage*>(); }},
#endif
};

INSTANTIATE_TEST_SUITE_P(Checks, ServicesInitRefuses, testing::ValuesIn(BAD_CALLS),
                         [](const testing::TestParamInfo<BadCall>& info) { return std::string(info.param.name); });

TEST_F(HostTest, ServicesInitReturnsThePageTheModuleAndTheTemplateOfDialog206)
{
    ASSERT_TRUE(host.Init()) << "last error " << host.InitError();
    EXPECT_NE(nullptr, host.Page());
    EXPECT_EQ(reinterpret_cast<HINSTANCE>(host.Module()), host.Instance()) << "the module's own instance";
    EXPECT_EQ(reinterpret_cast<DLGPROC>(host.ServicesProxy()), host.DialogProc()) << "ServicesProxy";

    // The template comes from the host's own record, which has loaded the DLL now.
    const HMODULE resources = host.Resources().module;
    // Must hold before the search: with a null module FindResourceW would look in the test program
    // itself.
    ASSERT_NE(nullptr, resources) << "the host's record loaded the resource DLL";
    // Type 5 is RT_DIALOG.
    const HRSRC found = FindResourceW(resources, MAKEINTRESOURCEW(IDD_SERVICES), MAKEINTRESOURCEW(5));
    ASSERT_NE(nullptr, found);
    // Compares addresses, not contents: a locked resource lies in the loaded DLL, so looking it up
    // again gives the same pointer, and a template copied elsewhere would fail here.
    EXPECT_EQ(LockResource(LoadResource(resources, found)), host.Template()) << "dialog 206 as the DLL holds it";

    EXPECT_EQ(1, host.Settings().AddRefCalls()) << "the page took one reference";
    EXPECT_TRUE(host.DeInit());
    EXPECT_EQ(1, host.Settings().ReleaseCalls()) << "and gave it back";
    EXPECT_EQ(0, host.Settings().References());
}

// The parameter record is 16 bytes on x86 and 32 on x64; the module reads
// nothing beyond it, even where the record ends a page of memory.
TEST_F(HostTest, ServicesInitReadsNothingPastTheParameterRecord)
{
#if defined(_WIN64)
    constexpr size_t RECORD_BYTES = 32;
#else
    constexpr size_t RECORD_BYTES = 16;
#endif
    void* memory = VirtualAlloc(nullptr, 8192, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    ASSERT_NE(nullptr, memory);
    DWORD old = 0;
    // Any access to the second page now faults, so reading even one byte past the record ends the
    // test instead of going unnoticed.
    ASSERT_TRUE(VirtualProtect(static_cast<char*>(memory) + 4096, 4096, PAGE_NOACCESS, &old));
    // Places the record so that its last byte is the last of the first page: it starts at offset
    // 4064 on x64 and at 4080 on x86.
    auto* params = reinterpret_cast<HostPageParams*>(static_cast<char*>(memory) + 4096 - RECORD_BYTES);
    // Copies exactly the bytes the record may have; one byte more would already fault on the
    // second page.
    std::memcpy(params, host.Params().Get(), RECORD_BYTES);

    HINSTANCE instance = nullptr;
    DLGPROC proc = nullptr;
    CServicesPage* page = nullptr;
    const DLGTEMPLATE* dialogTemplate = nullptr;
    SetLastError(SENTINEL);
    EXPECT_TRUE(host.ServicesInit()(host.Resources().AsResourceModule(), params, host.Settings().Interface(), &instance,
                                    &proc, &page, &dialogTemplate))
        << "last error " << GetLastError();
    EXPECT_NE(nullptr, page);
    // The page came from a direct call of the export and not from host.Init, so the test destroys
    // it itself, and does so before the record's memory is freed.
    if (page) {
        EXPECT_TRUE(host.ServicesDeInit()(page));
    }
    VirtualFree(memory, 0, MEM_RELEASE);
}

TEST_F(HostTest, TwoPagesLiveSideBySide)
{
    ASSERT_TRUE(host.Init());
    // A second host with its own records, so each page has a separate settings object to hold.
    ServicesHost second(TestHostOptions());
    ASSERT_TRUE(second.Load());
    ASSERT_TRUE(second.Init());
    EXPECT_NE(host.Page(), second.Page());
    // The newer page goes first while the older one is live; the older one must still be found and
    // destroyed afterwards.
    EXPECT_TRUE(second.DeInit());
    EXPECT_TRUE(host.DeInit());
    // Asked through the first host, the module must not find the destroyed page, although its old
    // address is passed in.
    EXPECT_FALSE(host.ServicesDeInit()(second.Page())) << "already gone";
}

// Without dialog 206 the page is still made, registered and returned; so it
// is when 206 cannot be read whole within its resource (damagedres.dll), and
// the host is given no template that its property sheet would read past it.
class ServicesInitWithoutTemplate : public testing::TestWithParam<const wchar_t*> {};

TEST_P(ServicesInitWithoutTemplate, ReturnsThePageAndFalse)
{
    // Built in the body and not in a fixture, since the resource DLL is named by the test
    // parameter.
    ServicesHost host(TestHostOptions(GetParam()));
    ASSERT_TRUE(host.Load());
    // FALSE does not mean here that there is no page: a caller that looked only at the result
    // would never give this page back.
    EXPECT_FALSE(host.Init());
    EXPECT_NE(nullptr, host.Page()) << "the page is returned all the same";
    EXPECT_EQ(nullptr, host.Template());
    EXPECT_EQ(reinterpret_cast<HINSTANCE>(host.Module()), host.Instance());
    EXPECT_EQ(reinterpret_cast<DLGPROC>(host.ServicesProxy()), host.DialogProc());
    EXPECT_EQ(1, host.Settings().References()) << "a live page holds the host interface";

    // Called directly so that the result and the last error are those of the module's export.
    SetLastError(SENTINEL);
    EXPECT_TRUE(host.ServicesDeInit()(host.Page())) << "the page was registered";
    EXPECT_EQ(0, host.Settings().References()) << "destroyed";
    // The same address a second time: the first call must have taken the entry out of the chain,
    // or a destroyed page would be destroyed again.
    SetLastError(SENTINEL);
    EXPECT_FALSE(host.ServicesDeInit()(host.Page())) << "removed from the chain";
    EXPECT_EQ(SENTINEL, GetLastError()) << "an unknown page is no failure of its own";
}

// Test names may hold only letters, digits and underscores, so the file names with their dots
// cannot serve. The names are picked by position: a DLL added to the list below needs a name at
// the same place here, or the index runs past the array.
std::string ResourceDllCase(const testing::TestParamInfo<const wchar_t*>& info)
{
    static const char* const names[] = {"WithoutDialog206", "Missing", "Damaged206"};
    return names[info.index];
}

// The order must match the names in ResourceDllCase: index 0 is the DLL without dialog 206, 1 the
// one that does not exist, 2 the one with the damaged dialog.
INSTANTIATE_TEST_SUITE_P(ResourceDlls, ServicesInitWithoutTemplate,
                         testing::Values(L"hostnotemplate.dll", L"nosuchresources.dll", L"damagedres.dll"),
                         ResourceDllCase);

TEST_F(HostTest, ServicesDeInitOfAPageNeverRegisteredDestroysNothing)
{
    ASSERT_TRUE(host.Init());
    // Real, readable memory that was never registered, so the answer must come from the missing
    // chain entry and not from a bad address.
    char stranger[64] = {};
    SetLastError(SENTINEL);
    EXPECT_FALSE(host.ServicesDeInit()(reinterpret_cast<CServicesPage*>(stranger)));
    EXPECT_FALSE(host.ServicesDeInit()(nullptr));
    // Checked once for both calls: neither the unknown page nor the null one may touch the last
    // error.
    EXPECT_EQ(SENTINEL, GetLastError());
    EXPECT_EQ(1, host.Settings().References()) << "the real page lives on";
    EXPECT_TRUE(host.DeInit());
}

// The address of the last page services.dll allocated, seen through its
// import of malloc: a page that is never returned can still be looked for.
void* lastPageBlock = nullptr;
// Must be set before services.dll allocates through the patched import, since RecordingMalloc
// calls it without a check.
decltype(&malloc) realMalloc = nullptr;

// Stands in for malloc in the import table of services.dll, so its signature and calling
// convention must match. It passes every request on and remembers only blocks of exactly the size
// of a page object, the latest one winning; the size is all that tells a page from other
// allocations.
void* __cdecl RecordingMalloc(size_t size)
{
    void* block = realMalloc(size);
    if (size == sizeof(CHostServicesPage))
        lastPageBlock = block;
    return block;
}

// An event that has the chain lock's name keeps the lock from being opened.
class ChainLockSquatter {
public:
    // Events, mutexes and other named kernel objects share one set of names, so while this event
    // lives the name cannot be opened as an object of another kind.
    ChainLockSquatter() : event(CreateEventW(nullptr, TRUE, FALSE, L"SHRMUT_SrvChain")) {}
    ~ChainLockSquatter() { CloseHandle(event); }
    ChainLockSquatter(const ChainLockSquatter&) = delete;
    ChainLockSquatter& operator=(const ChainLockSquatter&) = delete;
    // False when the name already belonged to an object of another kind, in which case the lock
    // would not be blocked and the test would prove nothing.
    bool Squats() const { return event != nullptr; }

private:
    HANDLE event;
};

// One way for a page to be allocated and then lost before ServicesInit returns. Each case sets one
// of the two flags, and the flag decides how far the page gets.
struct LostPage {
    const char* name;
    bool unreadablePrinterName;  // the page is made, and is invalid
    bool lockUnavailable;        // the page is valid, and cannot be registered
    DWORD error;
    LONG references;  // AddRef calls the page made before it went
};

class ServicesInitWithoutAPage : public HostTest, public testing::WithParamInterface<LostPage> {};

// Unlike a refused argument, which leaves all four out-parameters alone, a page lost later still
// has them written: null for the page, and the usual values for the other three.
TEST_P(ServicesInitWithoutAPage, WritesAllFourOutParametersAndLeavesNothingInTheChain)
{
    const LostPage& lost = GetParam();
    // A copy, so that spoiling the printer name leaves the host's own record intact.
    HostPageParams params = *host.Params().Get();
    if (lost.unreadablePrinterName)
        params.printerName = reinterpret_cast<const wchar_t*>(16);  // non-null: past the argument checks
    ImportPatch recordPages(host.Module(), "msvcrt.dll", "malloc", reinterpret_cast<void*>(&RecordingMalloc));
    ASSERT_TRUE(recordPages.Applied()) << "services.dll allocates its pages through msvcrt's malloc";
    // Taken from the patch before the next call into services.dll, because from now on its
    // allocations go through RecordingMalloc.
    realMalloc = recordPages.Original<decltype(&malloc)>();
    // The variable outlives a test case; without the reset, an address left by the case before
    // could pass for a page made in this one.
    lastPageBlock = nullptr;

    HINSTANCE instance = UNTOUCHED_INSTANCE;
    DLGPROC proc = UNTOUCHED_PROC;
    CServicesPage* page = UNTOUCHED_PAGE;
    const DLGTEMPLATE* dialogTemplate = UNTOUCHED_TEMPLATE;
    BOOL result = TRUE;
    DWORD error = 0;
    {
        // Lives only in this block: the lock must be free again when ServicesDeInit searches the
        // chain further down, or that call could fail for want of the lock and not for want of an
        // entry.
        std::unique_ptr<ChainLockSquatter> squatter;
        if (lost.lockUnavailable) {
            squatter = std::make_unique<ChainLockSquatter>();
            ASSERT_TRUE(squatter->Squats());
        }
        SetLastError(SENTINEL);
        result = host.ServicesInit()(host.Resources().AsResourceModule(), &params, host.Settings().Interface(),
                                     &instance, &proc, &page, &dialogTemplate);
        // Saved before the block ends, since the squatter's destructor calls CloseHandle, which
        // may change the last error.
        error = GetLastError();
    }
    EXPECT_FALSE(result);
    EXPECT_EQ(lost.error, error);
    EXPECT_EQ(nullptr, page) << "out page: null";
    EXPECT_EQ(reinterpret_cast<HINSTANCE>(host.Module()), instance) << "out instance: the module";
    EXPECT_EQ(reinterpret_cast<DLGPROC>(host.ServicesProxy()), proc) << "out dialog procedure: ServicesProxy";
    // Asserted first, so that the search below cannot fall back to the test program's own
    // resources.
    ASSERT_NE(nullptr, host.Resources().module);
    const HRSRC found = FindResourceW(host.Resources().module, MAKEINTRESOURCEW(IDD_SERVICES), MAKEINTRESOURCEW(5));
    EXPECT_EQ(LockResource(LoadResource(host.Resources().module, found)), dialogTemplate) << "out template: dialog 206";

    EXPECT_EQ(lost.references, host.Settings().AddRefCalls());
    // An invalid page has taken no reference, so both counts are 0; a valid page that could not be
    // registered took one and must have released it.
    EXPECT_EQ(host.Settings().AddRefCalls(), host.Settings().ReleaseCalls()) << "the page was destroyed";
    // Without a recorded address the last check would pass a null pointer, which is refused in any
    // case and would prove nothing.
    ASSERT_NE(nullptr, lastPageBlock) << "a page was made";
    SetLastError(SENTINEL);
    // The block belongs to a page that is gone, so the pointer serves only as an address to look
    // up; the result FALSE with the last error untouched is the answer for an unknown page.
    EXPECT_FALSE(host.ServicesDeInit()(static_cast<CServicesPage*>(lastPageBlock)))
        << "no entry in the chain for the page that went";
    EXPECT_EQ(SENTINEL, GetLastError());
}

// Invalid fails with error 87 before it takes a reference. NotRegistered gets further: its page
// takes one reference, then the lock cannot be had and the call ends with error 8.
INSTANTIATE_TEST_SUITE_P(Pages, ServicesInitWithoutAPage,
                         testing::Values(LostPage{"Invalid", true, false, ERROR_INVALID_PARAMETER, 0},
                                         LostPage{"NotRegistered", false, true, ERROR_NOT_ENOUGH_MEMORY, 1}),
                         [](const testing::TestParamInfo<LostPage>& info) { return std::string(info.param.name); });

}  // namespace
