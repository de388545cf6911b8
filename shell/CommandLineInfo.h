// The command line of a dialog program started with a window. A switch begins with '-'
// or '--' ('/' begins a path here); the first argument that is no switch is the file
// name, and later ones do not replace it. Switches the program does not know are ignored,
// as the original framework ignored them; --console, --check, --help (or -h) and --version
// are known to every program.
#pragma once

#include <string>
#include <vector>

namespace shell {

class CCommandLineInfo {
  public:
    virtual ~CCommandLineInfo() = default;

    // Takes one argument: `parameter` without its leading '-' or '--' when `isSwitch`.
    virtual void ParseParam(const std::u16string& parameter, bool isSwitch, bool isLast);

    std::u16string fileName;
    bool console = false;
    bool check = false;  // --check: a console run that changes nothing
    bool help = false;
    bool version = false;
};

// The recovery tool's: a switch whose first seven characters read "desktop" in any case
// asks for a desktop copy (so -desktopX counts too).
class CXeCommandLineInfo : public CCommandLineInfo {
  public:
    void ParseParam(const std::u16string& parameter, bool isSwitch, bool isLast) override;

    int desktop = 0;
};

// Hands every argument after the program's name (the first) to info.ParseParam, in order.
void ParseCommandLine(const std::vector<std::u16string>& arguments, CCommandLineInfo& info);

}  // namespace shell
