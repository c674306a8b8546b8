#include "HostCommandLine.h"

#include <fstream>

#include "ProgramFolder.h"

extern const wchar_t HOST_USAGE[] =
    L"Usage: serviceshost [options]\n"
    L"Opens the Services page of a printer's properties with the given Services\n"
    L"module and resource DLL, the way the printer driver's user interface does,\n"
    L"on Windows or under Wine. Returns when the property sheet is closed.\n"
    L"\n"
    L"  --printer NAME     the printer (default: the default printer)\n"
    L"  --module PATH      the Services module (default: services.dll beside this program)\n"
    L"  --resources PATH   the driver's resource DLL (default: svcres.dll beside this program)\n"
    L"  --help-file NAME   driver setting PSHelpFile (default: svchelp)\n"
    L"  --scp-dll NAME     driver setting ScpDllName (default: refscp)\n"
    L"  --scp-data NAME    driver setting ScpDatDllName (default: refscpdat)\n"
    L"  --settings FILE    the three settings from a file of name=value lines\n"
    L"  --help             this text\n"
    L"\n"
    L"Exit status: 0 when the sheet was shown and closed, 1 for a bad command line,\n"
    L"2 when the module cannot be loaded, 3 when ServicesInit fails, 4 when the\n"
    L"sheet cannot be shown.\n";

namespace {

// Driver settings are ANSI; command line arguments arrive as UTF-16.
std::string ToAnsi(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    const int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &result[0], size, nullptr,
                        nullptr);
    return result;
}

std::wstring ToWide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

HostCommandLine ParseHostCommandLine(const std::vector<std::wstring>& arguments)
{
    HostCommandLine line;
    line.options.modulePath = FileBesideProgram(L"services.dll");
    line.options.resourcePath = FileBesideProgram(L"svcres.dll");

    for (size_t i = 0; i < arguments.size() && line.error.empty(); ++i) {
        const std::wstring& name = arguments[i];
        if (name == L"--help" || name == L"-h" || name == L"/?") {
            line.showUsage = true;
            continue;
        }
        if (name.compare(0, 2, L"--") != 0) {
            line.error = L"unexpected argument " + name;
            break;
        }
        if (i + 1 >= arguments.size()) {
            line.error = name + L" needs a value";
            break;
        }
        const std::wstring& value = arguments[++i];
        if (name == L"--printer")
            line.options.printerName = value;
        else if (name == L"--module")
            line.options.modulePath = value;
        else if (name == L"--resources")
            line.options.resourcePath = value;
        else if (name == L"--help-file")
            line.options.helpFile = ToAnsi(value);
        else if (name == L"--scp-dll")
            line.options.scpDll = ToAnsi(value);
        else if (name == L"--scp-data")
            line.options.scpData = ToAnsi(value);
        else if (name == L"--settings")
            ReadHostSettingsFile(value, line.options, line.error);
        else
            line.error = L"unknown option " + name;
    }
    return line;
}

bool ReadHostSettingsFile(const std::wstring& path, ServicesHostOptions& options, std::wstring& error)
{
    std::ifstream file(path.c_str());
    if (!file) {
        error = L"cannot read settings file " + path;
        return false;
    }
    std::string text;
    for (int number = 1; std::getline(file, text); ++number) {
        const std::string line = Trim(text);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        const size_t equals = line.find('=');
        const std::string name = equals == std::string::npos ? line : Trim(line.substr(0, equals));
        const std::string value = equals == std::string::npos ? std::string() : Trim(line.substr(equals + 1));
        std::string* target = nullptr;
        if (name == "PSHelpFile")
            target = &options.helpFile;
        else if (name == "ScpDllName")
            target = &options.scpDll;
        else if (name == "ScpDatDllName")
            target = &options.scpData;
        if (!target || equals == std::string::npos) {
            error = path + L":" + std::to_wstring(number) + L": expected PSHelpFile, ScpDllName or ScpDatDllName"
                    L" = value, found \"" + ToWide(line) + L"\"";
            return false;
        }
        *target = value;
    }
    return true;
}
