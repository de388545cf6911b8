/*
 * Parses the command lines of the window programs. ParseCommandLine strips each switch's dashes
 * and hands every argument to the ParseParam override. SalvaneCommandLine's override takes desktop
 * switches before the base class sees them.
 */
#include "shell/CommandLine.h"

#include <string_view>

#include "storage/UtilFile.h"

namespace shell {

using storage::EqualsNoCase;

void CommandLine::ParseParam(const std::u16string& parameter, bool isSwitch, bool) {
    if (!isSwitch) {
        if (fileName.empty()) {
            fileName = parameter;
        }
    } else if (EqualsNoCase(parameter, u"console")) {
        console = true;
    } else if (EqualsNoCase(parameter, u"check")) {
        check = true;
    } else if (EqualsNoCase(parameter, u"help") || parameter == u"h") {
        help = true;
    } else if (EqualsNoCase(parameter, u"version")) {
        version = true;
    }
}

void SalvaneCommandLine::ParseParam(const std::u16string& parameter, bool isSwitch, bool isLast) {
    constexpr std::u16string_view kDesktop = u"desktop";
    if (isSwitch && parameter.size() >= kDesktop.size() &&
        EqualsNoCase(std::u16string_view(parameter).substr(0, kDesktop.size()), kDesktop)) {
        desktop = 1;
        // Returning here keeps a desktop switch from reaching the base class, which would ignore
        // it.
        return;
    }
    CommandLine::ParseParam(parameter, isSwitch, isLast);
}

void ParseCommandLine(const std::vector<std::u16string>& arguments, CommandLine& info) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::u16string argument = arguments[i];
        const bool isSwitch = !argument.empty() && argument[0] == u'-';
        if (isSwitch) {
            // A lone "-" or "--" leaves an empty switch name, which matches nothing.
            argument.erase(0, argument.starts_with(u"--") ? 2 : 1);
        }
        info.ParseParam(argument, isSwitch, i + 1 == arguments.size());
    }
}

}  // namespace shell
