#pragma once
#include <string>
#include <vector>

#include "ServicesHost.h"

// serviceshost's command line, read into the host's options. The module and
// the resource DLL default to services.dll and svcres.dll beside the program,
// the printer to the default printer, the settings to svchelp, refscp and
// refscpdat.
struct HostCommandLine {
    ServicesHostOptions options;
    bool showUsage = false;
    std::wstring error;  // empty when the command line was understood
};

// arguments: without the program name.
HostCommandLine ParseHostCommandLine(const std::vector<std::wstring>& arguments);

// A settings file: one "name=value" a line, names PSHelpFile, ScpDllName and
// ScpDatDllName; blank lines and lines starting with '#' or ';' are skipped.
// False, with a message in error, when the file cannot be read or holds
// anything else.
bool ReadHostSettingsFile(const std::wstring& path, ServicesHostOptions& options, std::wstring& error);

extern const wchar_t HOST_USAGE[];
