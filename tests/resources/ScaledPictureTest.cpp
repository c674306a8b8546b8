/*
 * Checks that LoadScaledPicture turns a bitmap resource into a 24-bit copy of the requested size,
 * and returns null for requests it cannot meet. The fixture loads services.dll, which holds each
 * picture and a larger source at a fixed id offset, and testres.dll, which serves the cases where
 * that source or the picture itself is absent. Copies are read back as pixels, then compared
 * exactly at the stored size and by the mean colours of their quarters at the others.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "BitmapPixels.h"
#include "ProgramFolder.h"
#include "resources/ResourceIds.h"
#include "resources/ScaledPicture.h"

namespace {

const int kPictures[] = {IDB_ALIGN_INTRO, IDB_CLEAN_INTRO, IDB_ALIGN_RESULT, IDB_CLEAN_RESULT};

class ScaledPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        services = LoadLibraryW(FileBesideProgram(L"services.dll").c_str());
        ASSERT_NE(nullptr, services);
        // Mapped as data, so no code of testres.dll runs and just its resources can be read.
        testres = LoadLibraryExW(FileBesideProgram(L"testres.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, testres);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, so either handle can still be
        // null.
        if (testres)
            FreeLibrary(testres);
        if (services)
            FreeLibrary(services);
    }

    HMODULE services = nullptr;
    HMODULE testres = nullptr;
};

TEST_F(ScaledPicture, TheModuleHoldsEachPictureTwiceAsLarge)
{
    for (int id : kPictures) {
        const BitmapPixels source = ReadBitmapResource(services, id + IDB_SOURCE_OFFSET);
        EXPECT_EQ(240, source.width) << "source of picture " << id;
        EXPECT_EQ(340, source.height) << "source of picture " << id;
    }
}

// testres.dll holds picture 269 and no larger source: at its own size the copy
// is the bitmap pixel for pixel, colours and orientation included.
TEST_F(ScaledPicture, WithoutALargerSourceAtItsOwnSizeTheCopyIsTheBitmap)
{
    const BitmapPixels stored = ReadBitmapResource(testres, IDB_ALIGN_INTRO);
    ASSERT_EQ(120, stored.width);
    HBITMAP copy = LoadScaledPicture(testres, IDB_ALIGN_INTRO, 120, 170);
    ASSERT_NE(nullptr, copy);
    const BitmapPixels drawn = ReadBitmapPixels(copy);
    // The caller owns the returned bitmap; drawn keeps its own pixels and stays usable after this.
    DeleteObject(copy);
    EXPECT_EQ(24, drawn.bitsPerPixel) << "a static control copies 32-bit bitmaps it is given";
    EXPECT_EQ(stored.pixels, drawn.pixels);
}

TEST_F(ScaledPicture, AtEachDialogSizeThePictureLooksLikeItself)
{
    // 120 x 170 is the stored size, and 300 x 425 is 1.25 times the 240 x 340 source, so the copy
    // there has to be enlarged.
    const struct {
        int width, height;
    } sizes[] = {{120, 170}, {120, 171}, {140, 210}, {180, 249}, {240, 328}, {300, 425}};
    for (int id : kPictures) {
        const QuarterMeans stored = MeansOfQuarters(ReadBitmapResource(services, id));
        for (const auto& size : sizes) {
            HBITMAP copy = LoadScaledPicture(services, id, size.width, size.height);
            ASSERT_NE(nullptr, copy) << "picture " << id << " at " << size.width << " x " << size.height;
            const BitmapPixels drawn = ReadBitmapPixels(copy);
            DeleteObject(copy);
            EXPECT_EQ(size.width, drawn.width);
            EXPECT_EQ(size.height, drawn.height);
            EXPECT_EQ(24, drawn.bitsPerPixel);
            EXPECT_LT(LargestDifference(stored, MeansOfQuarters(drawn)), 6.0)
                << "picture " << id << " at " << size.width << " x " << size.height
                << ": each quarter keeps its colours";
        }
    }
}

TEST_F(ScaledPicture, RefusesWhatItCannotDraw)
{
    // In the last case the low 16 bits are a valid picture id, so cutting the id down to a
    // resource number would wrongly find a bitmap.
    const struct {
        const char* what;
        HMODULE module;
        int id, width, height;
    } cases[] = {
        {"no width", services, IDB_ALIGN_INTRO, 0, 170},
        {"negative height", services, IDB_ALIGN_INTRO, 120, -1},
        {"larger than any screen", services, IDB_ALIGN_INTRO, 120, 100000},
        {"not a bitmap", services, IDI_SERVICES, 120, 170},
        {"no such bitmap in the module", testres, IDB_CLEAN_INTRO, 120, 170},
        {"not a resource number", services, 0x10000 + IDB_ALIGN_INTRO, 120, 170},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nullptr, LoadScaledPicture(c.module, c.id, c.width, c.height)) << c.what;
}

}  // namespace
