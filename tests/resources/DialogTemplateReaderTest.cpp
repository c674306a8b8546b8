// Every template is read within the size of its resource: each one here lies
// against a no-access page, so a reader that goes one byte past it faults.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>

#include "DamagedResIds.h"
#include "GuardedResources.h"
#include "ProgramFolder.h"
#include "TestResIds.h"
#include "resources/DialogTemplateReader.h"
#include "resources/PictureTemplate.h"
#include "resources/ResourceIds.h"

namespace {

// Maps the DLL as data, so its resources can be found while none of its code runs. A file that
// cannot be mapped gives null, which SetUp reports by name.
HMODULE LoadResourceDll(const wchar_t* name)
{
    return LoadLibraryExW(FileBesideProgram(name).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

class DialogTemplateReader : public ::testing::Test {
protected:
    // The handles are opened by the member initialisers below, before SetUp runs. A fatal failure
    // here skips the test body, so the tests use the three handles without checking them again.
    void SetUp() override
    {
        ASSERT_NE(nullptr, damaged) << "damagedres.dll";
        ASSERT_NE(nullptr, driver) << "svcres.dll";
        ASSERT_NE(nullptr, test) << "testres.dll";
    }
    void TearDown() override
    {
        // TearDown also runs after a fatal failure in SetUp, when some handles may be null, so
        // each is tested before it is freed.
        for (HMODULE library : {damaged, driver, test})
            if (library)
                FreeLibrary(library);
    }

    HMODULE damaged = LoadResourceDll(L"damagedres.dll");
    HMODULE driver = LoadResourceDll(L"svcres.dll");
    HMODULE test = LoadResourceDll(L"testres.dll");
};

// The template's bytes, as its resource holds them.
const DLGTEMPLATE* Template(HMODULE library, int id, DWORD* size)
{
    // A missing resource gives size 0 and null; the callers assert on the pointer. What is
    // returned points into the mapped library, so it holds only until TearDown frees that library.
    HRSRC found = FindResourceW(library, MAKEINTRESOURCEW(id), RT_DIALOG);
    *size = found ? SizeofResource(library, found) : 0;
    HGLOBAL loaded = found ? LoadResource(library, found) : nullptr;
    return loaded ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
}

TEST_F(DialogTemplateReader, ADamagedTemplateIsRefusedWithinItsResource)
{
    const struct {
        int id;
        // The exact size pins down the damage: a fixture rebuilt with another layout stops at the
        // size check instead of quietly testing something else.
        DWORD size;
        const char* what;
    } cases[] = {{IDD_SERVICES, 36, "a class name without its terminator at the end"},
                 {IDD_CLEAN_INTRO, 106, "a control count past the end"},
                 {IDD_ALIGN_SELECT, 62, "a typeface without its terminator at the end"},
                 {IDD_ALIGN_INTRO, 22, "an extended template cut in its header"},
                 // Whole only when read otherwise than the dialog manager reads them.
                 {DAMAGED_ODD_DATA, 84, "an odd creation-data count, skipped in whole words"},
                 {DAMAGED_MESSAGE_FONT, 60, "the message box font, which has no typeface"},
                 {DAMAGED_AT_TWO_MOD_4, 50, "a control aligned on its address, which is 2 mod 4"}};
    for (const auto& c : cases) {
        DWORD size = 0;
        const DLGTEMPLATE* original = Template(damaged, c.id, &size);
        ASSERT_NE(nullptr, original) << c.what;
        ASSERT_EQ(c.size, size) << c.what << ": the fixture's size";
        const GuardedBytes guarded(original, size);
        ASSERT_NE(nullptr, guarded.Data()) << c.what;
        const auto* bytes = static_cast<const DLGTEMPLATE*>(guarded.Data());
        // The copy ends on a page boundary, so its size decides where it starts: 50 bytes begin at
        // 2 mod 4, 84 bytes at 0. Comparing the remainders directly works because the sizes in the
        // table are even; for an odd size they would differ.
        ASSERT_EQ(size % 4, reinterpret_cast<uintptr_t>(bytes) % 4) << c.what << ": it ends on a page boundary";

        EXPECT_FALSE(IsWholeDialogTemplate(bytes, size)) << c.what;
        const CPictureTemplate shown(bytes, size);
        EXPECT_EQ(bytes, shown.Get()) << c.what << ": handed back as it is";
        EXPECT_EQ(0, shown.Pictures()) << c.what;
    }
    EXPECT_FALSE(IsWholeDialogTemplate(nullptr, 0));
}

// A whole template is read to its last byte and not one further: one byte
// less and it is damaged.
TEST_F(DialogTemplateReader, AWholeTemplateIsReadToItsLastByte)
{
    const struct {
        HMODULE* library;
        int id;
        int pictures;
    } cases[] = {{&driver, IDD_SERVICES, 0},     {&driver, IDD_ALIGN_INTRO, 1}, {&driver, IDD_ALIGN_SELECT, 0},
                 {&driver, IDD_ALIGN_RESULT, 1}, {&driver, IDD_CLEAN_INTRO, 1}, {&driver, IDD_CLEAN_RESULT, 1},
                 {&test, TEST_PICTURES, 1},      {&test, TEST_PICTURES_EX, 1}};
    for (const auto& c : cases) {
        DWORD size = 0;
        const DLGTEMPLATE* original = Template(*c.library, c.id, &size);
        ASSERT_NE(nullptr, original) << "dialog " << c.id;
        // On a DWORD boundary, as laid out, as near the no-access page as that allows.
        const GuardedBytes whole(original, size, 4);
        // The cut copy keeps the DWORD start and loses only the last byte, so nothing else can
        // explain a different answer. Rounding the start down can leave up to three bytes before
        // the no-access page: a size of 62 leaves 2, a size of 61 leaves 3.
        const GuardedBytes cut(original, size - 1, 4);
        ASSERT_NE(nullptr, whole.Data()) << "dialog " << c.id;
        ASSERT_NE(nullptr, cut.Data()) << "dialog " << c.id;

        EXPECT_TRUE(IsWholeDialogTemplate(static_cast<const DLGTEMPLATE*>(whole.Data()), size)) << "dialog " << c.id;
        const CPictureTemplate shown(static_cast<const DLGTEMPLATE*>(whole.Data()), size);
        EXPECT_EQ(c.pictures, shown.Pictures()) << "dialog " << c.id;
        EXPECT_FALSE(IsWholeDialogTemplate(static_cast<const DLGTEMPLATE*>(cut.Data()), size - 1))
            << "dialog " << c.id << " without its last byte";
    }
}

}  // namespace
