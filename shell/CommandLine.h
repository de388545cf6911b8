// The command line of a program started with its window. A switch begins with '-' or
// '--' ('/' begins a path here); the first argument that is no switch is the file name,
// and later ones do not replace it. Switches the program does not know are ignored, so
// that a desktop or a script that adds one of its own still starts the program;
// --console, --check, --help (or -h) and --version are known to every program.
#pragma once

#include <string>
#include <vector>

namespace shell {

class CommandLine {
  public:
    virtual ~CommandLine() = default;

    // Takes one argument: `parameter` without its leading '-' or '--' when `isSwitch`.
    virtual void ParseParam(const std::u16string& parameter, bool isSwitch, bool isLast);

    std::u16string fileName;
    bool console = false;
    bool check = false;  // --check: a console run that changes nothing
    bool help = false;
    bool version = false;
};

// Salvane's: a switch whose first seven characters read "desktop" in any case
// asks for a desktop copy (so -desktopX counts too).
class SalvaneCommandLine : public CommandLine {
  public:
    void ParseParam(const std::u16string& parameter, bool isSwitch, bool isLast) override;

    int desktop = 0;
};

// Hands every argument after the program's name (the first) to info.ParseParam, in order.
void ParseCommandLine(const std::vector<std::u16string>& arguments, CommandLine& info);

}  // namespace shell
