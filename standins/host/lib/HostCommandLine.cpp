/*
 * Turns the arguments, and any settings file they name, into one options record, and stops at the
 * first error. A table pairs each option that takes a value with a small setter, so the loop
 * treats them all alike. Values are applied in the order given, so a later option or settings file
 * replaces what an earlier one set. A settings file reports into the same error text as the
 * command line itself, and that text must be empty before the options are used.
 */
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
    L"The sheet needs a display: under Wine a working X display (DISPLAY).\n"
    L"\n"
    L"Exit status: 0 when the sheet was shown and closed, 1 for a bad command line\n"
    L"or a printer that cannot be opened, 2 when the module cannot be loaded, 3 when\n"
    L"ServicesInit fails (the message names the file at fault), 4 when the sheet\n"
    L"cannot be shown (no display, for one).\n";

namespace {

// Driver settings are ANSI; command line arguments arrive as UTF-16.
std::string ToAnsi(const std::wstring& text)
{
    // WideCharToMultiByte fails on a length of 0, so empty text is answered here.
    if (text.empty())
        return std::string();
    // The length is passed explicitly, so the size counts no terminator; the first call measures
    // and the second fills exactly that many bytes.
    const int size =
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &result[0], size, nullptr, nullptr);
    return result;
}

std::wstring ToWide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

std::string Trim(const std::string& text)
{
    // For "  ab " the first kept position is 2 and the last is 3, so substr(2, 2) gives "ab". Text
    // of blanks alone has no first position and gives an empty string.
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

HostCommandLine ParseHostCommandLine(const std::vector<std::wstring>& arguments)
{
    using Setter = void (*)(HostCommandLine&, const std::wstring&);
    struct Option {
        const wchar_t* name;
        Setter set;
    };
    // The setters capture nothing, which is what lets them convert to the plain function pointer
    // in Option.
    static const Option OPTIONS[] = {
        {L"--printer", [](HostCommandLine& to, const std::wstring& v) { to.options.printerName = v; }},
        {L"--module", [](HostCommandLine& to, const std::wstring& v) { to.options.modulePath = v; }},
        {L"--resources", [](HostCommandLine& to, const std::wstring& v) { to.options.resourcePath = v; }},
        {L"--help-file", [](HostCommandLine& to, const std::wstring& v) { to.options.helpFile = ToAnsi(v); }},
        {L"--scp-dll", [](HostCommandLine& to, const std::wstring& v) { to.options.scpDll = ToAnsi(v); }},
        {L"--scp-data", [](HostCommandLine& to, const std::wstring& v) { to.options.scpData = ToAnsi(v); }},
        {L"--settings",
         [](HostCommandLine& to, const std::wstring& v) { ReadHostSettingsFile(v, to.options, to.error); }},
    };

    HostCommandLine line;
    // Set before the loop, so that --module and --resources can replace them.
    line.options.modulePath = FileBesideProgram(L"services.dll");
    line.options.resourcePath = FileBesideProgram(L"svcres.dll");

    // The --settings setter returns nothing to the loop; the test of the error text is what ends
    // parsing after a bad file.
    for (size_t i = 0; i < arguments.size() && line.error.empty(); ++i) {
        const std::wstring& name = arguments[i];
        // Tested before the dash check, because "/?" would fail it. Parsing goes on, so a later
        // bad argument can still set the error beside showUsage.
        if (name == L"--help" || name == L"-h" || name == L"/?") {
            line.showUsage = true;
            continue;
        }
        if (name.empty() || name[0] != L'-') {
            line.error = L"unexpected argument " + name;
            break;
        }
        const Option* option = nullptr;
        for (const Option& known : OPTIONS) {
            if (name == known.name)
                option = &known;
        }
        // An unknown name is refused as such, whether a value follows or not.
        if (!option) {
            line.error = L"unknown option " + name;
            break;
        }
        if (i + 1 >= arguments.size()) {
            line.error = name + L" needs a value";
            break;
        }
        // Stepping over the value here keeps it from being read as an option: "--printer --help"
        // asks for a printer named "--help" and shows no usage.
        option->set(line, arguments[++i]);
    }
    return line;
}

// Writes straight into options as it reads, so when a later line is refused the settings from the
// lines before it stay changed.
bool ReadHostSettingsFile(const std::wstring& path, ServicesHostOptions& options, std::wstring& error)
{
    std::ifstream file(path.c_str());
    if (!file) {
        error = L"cannot read settings file " + path;
        return false;
    }
    std::string text;
    // Skipped lines are counted too, so the number in the message is the line's place in the file.
    for (int number = 1; std::getline(file, text); ++number) {
        const std::string line = Trim(text);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        // Only the first '=' splits: "ScpDllName = a=b" gives the value "a=b". Nothing after the
        // sign is accepted as an empty value.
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
        // A known name without '=' is refused as well, while one with '=' and no value passes.
        if (!target || equals == std::string::npos) {
            error = path + L":" + std::to_wstring(number) +
                    L": expected PSHelpFile, ScpDllName or ScpDatDllName"
                    L" = value, found \"" +
                    ToWide(line) + L"\"";
            return false;
        }
        *target = value;
    }
    return true;
}
