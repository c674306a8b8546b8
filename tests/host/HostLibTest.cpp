// The host stand-in's own parts: the settings interface, the resource record
// and the command line of serviceshost.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "HostCommandLine.h"
#include "HostResourceRecord.h"
#include "HostSettings.h"
#include "ProgramFolder.h"
#include "resources/ResourceModule.h"

namespace {

// Checks by direct calls the driver settings that the host answers through a function table, the
// resource record it hands to the module, and the command line that fills its options. Settings
// are put into a HostSettings object, asked for through its interface and read back from its log
// of calls. The parser returns one result with the options, a usage flag and an error text. Tables
// of cases drive the buffer sizes and the refused command lines.
struct BufferCase {
    DWORD size;
    const char* written;  // what the buffer holds afterwards
    LONG status;
};

class HostSettingsBuffer : public testing::TestWithParam<BufferCase> {};

TEST_P(HostSettingsBuffer, WritesAtMostTheBufferSize)
{
    HostSettings settings;
    settings.Set("ScpDllName", "refscp");
    IHostDriverSettings* face = settings.Interface();
    char buffer[32];
    // The filler shows which bytes were written. The array has 32 bytes and the largest size in
    // the table is 26, so a write slightly too long still lands inside the array and is found.
    std::memset(buffer, '#', sizeof(buffer));
    DWORD needed = 0;
    DWORD options = 0;

    const LONG status =
        face->vtbl->GetDriverSetting(face, 0x1234, "ScpDllName", buffer, GetParam().size, &needed, &options);
    EXPECT_EQ(GetParam().status, status);
    EXPECT_EQ(7u, needed) << "six characters and the terminator";
    EXPECT_EQ(1u, options);
    const size_t length = std::strlen(GetParam().written);
    if (GetParam().size > 0) {
        EXPECT_EQ(std::string(GetParam().written), std::string(buffer, length)) << "size " << GetParam().size;
        EXPECT_EQ('\0', buffer[length]) << "terminated";
    }
    // Bytes the answer may touch: size 4 gives "ref" and its terminator, so 4; size 26 gives 7,
    // and the rest must not be padded; size 0 gives none, not even a terminator.
    const size_t used = GetParam().size > 0 ? length + 1 : 0;
    for (size_t i = used; i < sizeof(buffer); ++i)
        ASSERT_EQ('#', buffer[i]) << "byte " << i << " written beyond the answer, size " << GetParam().size;

    const std::vector<SettingCall> calls = settings.Calls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(0x1234u, calls[0].hostObject);
    EXPECT_EQ("ScpDllName", calls[0].name);
    EXPECT_EQ(GetParam().size, calls[0].bufferSize);
    EXPECT_EQ(GetParam().written, calls[0].answer);
}

// Size 7 is the exact fit for "refscp" and its terminator. Below it the status is ERROR_MORE_DATA
// even when part of the text was written, and needed still reports 7.
INSTANTIATE_TEST_SUITE_P(Sizes, HostSettingsBuffer,
                         testing::Values(BufferCase{0, "", ERROR_MORE_DATA}, BufferCase{1, "", ERROR_MORE_DATA},
                                         BufferCase{4, "ref", ERROR_MORE_DATA}, BufferCase{7, "refscp", ERROR_SUCCESS},
                                         BufferCase{26, "refscp", ERROR_SUCCESS}),
                         [](const testing::TestParamInfo<BufferCase>& info) {
                             return "Size" + std::to_string(info.param.size);
                         });

TEST(HostSettings, AnUnknownSettingIsEmpty)
{
    HostSettings settings;
    IHostDriverSettings* face = settings.Interface();
    // The outputs start with other values, so the empty text, the 1 for its terminator and the 0
    // must have been written by the call.
    char buffer[8] = "xxxxxxx";
    DWORD needed = 99;
    DWORD options = 99;
    EXPECT_EQ(ERROR_NOT_FOUND, face->vtbl->GetDriverSetting(face, 1, "NoSuchSetting", buffer, 8, &needed, &options));
    EXPECT_STREQ("", buffer);
    EXPECT_EQ(1u, needed);
    EXPECT_EQ(0u, options);
}

TEST(HostSettings, CountsReferences)
{
    HostSettings settings;
    IHostDriverSettings* face = settings.Interface();
    // A new object counts no references, so the first AddRef gives 1; two AddRefs and one Release
    // leave 1.
    EXPECT_EQ(1u, face->vtbl->AddRef(face));
    EXPECT_EQ(2u, face->vtbl->AddRef(face));
    EXPECT_EQ(1u, face->vtbl->Release(face));
    EXPECT_EQ(2, settings.AddRefCalls());
    EXPECT_EQ(1, settings.ReleaseCalls());
    EXPECT_EQ(1, settings.References());
    // Starts non-null, since a refused QueryInterface must also clear the pointer it was given.
    void* object = &settings;
    EXPECT_EQ(E_NOINTERFACE, face->vtbl->QueryInterface(face, nullptr, &object));
    EXPECT_EQ(nullptr, object);
}

TEST(HostResourceRecord, IsAValidResourceModuleOfTheModulesKind)
{
    const std::wstring path = FileBesideProgram(L"svcres.dll");
    // The record is read below through the methods of CResourceModule, so its size and fields have
    // to fit that class. The size depends on the pointer width.
    HostResourceRecord record(path);
#if defined(_WIN64)
    EXPECT_EQ(40u, record.size) << "the x64 record's size";
#else
    EXPECT_EQ(20u, record.size);
#endif
    EXPECT_EQ(path, record.path);
    EXPECT_EQ(path.size(), record.length);
    EXPECT_EQ(nullptr, record.module) << "loaded on the first request only";
    EXPECT_EQ(1, record.AsResourceModule()->IsValid()) << "the module accepts the host's record";
    CResourceModule copy(*record.AsResourceModule());
    EXPECT_EQ(1, copy.IsValid()) << "and copies it, as each page does";
    EXPECT_NE(record.path, copy.path);
}

// A small settings file in the temporary folder.
std::wstring WriteFile(const std::wstring& name, const std::string& text)
{
    wchar_t folder[MAX_PATH] = {};
    // The folder comes back with a closing backslash, so the name is appended directly.
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + name;
    // The stream is a temporary and closes at the end of this statement, so the text is in the
    // file before the path is returned.
    std::ofstream(path.c_str()) << text;
    return path;
}

TEST(HostCommandLine, DefaultsToTheModuleAndResourcesBesideTheProgram)
{
    const HostCommandLine line = ParseHostCommandLine({});
    EXPECT_TRUE(line.error.empty());
    EXPECT_FALSE(line.showUsage);
    EXPECT_EQ(FileBesideProgram(L"services.dll"), line.options.modulePath);
    EXPECT_EQ(FileBesideProgram(L"svcres.dll"), line.options.resourcePath);
    EXPECT_TRUE(line.options.printerName.empty()) << "the default printer";
    EXPECT_EQ("svchelp", line.options.helpFile);
    EXPECT_EQ("refscp", line.options.scpDll);
    EXPECT_EQ("refscpdat", line.options.scpData);
}

TEST(HostCommandLine, TakesEveryOption)
{
    const HostCommandLine line =
        ParseHostCommandLine({L"--printer", L"Other", L"--module", L"C:\\m.dll", L"--resources", L"C:\\r.dll",
                              L"--help-file", L"help", L"--scp-dll", L"scp", L"--scp-data", L"data"});
    EXPECT_TRUE(line.error.empty());
    EXPECT_EQ(L"Other", line.options.printerName);
    EXPECT_EQ(L"C:\\m.dll", line.options.modulePath);
    EXPECT_EQ(L"C:\\r.dll", line.options.resourcePath);
    EXPECT_EQ("help", line.options.helpFile);
    EXPECT_EQ("scp", line.options.scpDll);
    EXPECT_EQ("data", line.options.scpData);
}

TEST(HostCommandLine, ReadsASettingsFile)
{
    // Mixes what the reader must cope with: both comment signs, an empty line, blanks around the
    // equals sign and a carriage return. None of it may end up in a value.
    const std::wstring path = WriteFile(L"hostsettings-good.txt", "# driver settings\n"
                                                                  "PSHelpFile = manual\n\n"
                                                                  "; the renderer\n"
                                                                  "ScpDllName=otherscp\r\n"
                                                                  "ScpDatDllName=otherdat\n");
    const HostCommandLine line = ParseHostCommandLine({L"--settings", path});
    EXPECT_TRUE(line.error.empty()) << line.error;
    EXPECT_EQ("manual", line.options.helpFile);
    EXPECT_EQ("otherscp", line.options.scpDll);
    EXPECT_EQ("otherdat", line.options.scpData);
}

struct BadLine {
    const char* name;
    std::vector<std::wstring> arguments;
    const wchar_t* error;
};

class HostCommandLineRefuses : public testing::TestWithParam<BadLine> {};

TEST_P(HostCommandLineRefuses, WithAMessage)
{
    const HostCommandLine line = ParseHostCommandLine(GetParam().arguments);
    // Only a part of the message is compared, so a case can leave out text that varies.
    EXPECT_NE(std::wstring::npos, line.error.find(GetParam().error)) << line.error;
}

// The table is built when the tests are registered, so the bad settings file is written before the
// tests run. "--bogus" stands last and has no value, yet it must be called unknown and not be told
// that it needs one.
INSTANTIATE_TEST_SUITE_P(
    Lines, HostCommandLineRefuses,
    testing::Values(BadLine{"MissingValue", {L"--printer"}, L"--printer needs a value"},
                    BadLine{"UnknownOption", {L"--colour", L"red"}, L"unknown option --colour"},
                    BadLine{"UnknownOptionAtTheEnd", {L"--printer", L"P", L"--bogus"}, L"unknown option --bogus"},
                    BadLine{"UnknownShortOption", {L"-p", L"P"}, L"unknown option -p"},
                    BadLine{"Stray", {L"printer"}, L"unexpected argument printer"},
                    BadLine{"NoSettingsFile", {L"--settings", L"C:\\no\\such\\file.txt"}, L"cannot read settings file"},
                    BadLine{"UnknownSetting",
                            {L"--settings", WriteFile(L"hostsettings-bad.txt", "Colour=red\n")},
                            L":1: expected PSHelpFile, ScpDllName or ScpDatDllName = value, found \"Colour=red\""}),
    [](const testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

TEST(HostCommandLine, AsksForTheUsage)
{
    EXPECT_TRUE(ParseHostCommandLine({L"--help"}).showUsage);
    EXPECT_NE(std::wstring::npos, std::wstring(HOST_USAGE).find(L"on Windows or under Wine"));
}

}  // namespace
