// Job names come from the driver's strings: namesres.dll names its jobs with
// words the module would never use on its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "AlignFlowSupport.h"
#include "page/HostServicesPage.h"
#include "page/PmlServicesPage.h"

namespace {

// Runs four jobs straight from the page, with no dialog between, and compares the recorded names
// with the order of the calls. The two rendered jobs, selections and alignment, share one string,
// so their name must come twice in a row.
TEST(JobNames, HostPageJobsAreNamedByTheDriversStrings)
{
    PrinterPage<CHostServicesPage> page(L"namesres.dll");
    ASSERT_TRUE(page.Ready());
    ASSERT_TRUE(ResetAlignmentData(page.PrinterName()));
    DocumentNames names;
    ASSERT_TRUE(names.Applied());
    PrintedJobs jobs;
    page->alignment = AlignmentValues{};
    EXPECT_EQ(1, page->CleanJob());
    EXPECT_EQ(1, page->PrimeJob());
    EXPECT_EQ(1, page->SelectionsJob());
    EXPECT_EQ(1, page->AlignmentJob());
    EXPECT_EQ((std::vector<std::wstring>{L"Nozzle wash", L"Ink fill", L"Printer upkeep", L"Printer upkeep"}),
              names.Names())
        << "strings 404, 405 and, for every rendered job, 400";
    // Counted apart from the names, since a job may be started under the right name and still not
    // reach the printer.
    EXPECT_EQ(4u, jobs.Since().size());
}

// Unlike the host page, this page gives its selections a name of their own and does not fall back
// on the general one.
TEST(JobNames, PmlPageJobsAreNamedByTheDriversStrings)
{
    PrinterPage<CPmlServicesPage> page(L"namesres.dll");
    ASSERT_TRUE(page.Ready());
    DocumentNames names;
    ASSERT_TRUE(names.Applied());
    PrintedJobs jobs;
    page->alignment.setA[1] = 12;
    page->alignment.setB[1] = -12;
    EXPECT_EQ(1, page->SelectionsJob());
    // For clean and prime anything but 0 counts as success here, while SelectionsJob must return
    // exactly 1.
    EXPECT_NE(0, page->CleanJob());
    EXPECT_NE(0, page->PrimeJob());
    EXPECT_EQ((std::vector<std::wstring>{L"Chosen patterns", L"Nozzle wash", L"Ink fill"}), names.Names())
        << "strings 402, 404 and 405";
    EXPECT_EQ(3u, jobs.Since().size());
}

}  // namespace
