// Launchory for Windows: starts Quorvel from its own folder in history view and ends once
// Quorvel waits for the user's input, which Windows itself tells. It shows and prints
// nothing; its exit code is 1 when Quorvel was started and became ready, 0 in every other
// case. Its own arguments are ignored.
//
// The program is named apart from the command line and its path is quoted there, so that
// a folder with blanks never makes Windows guess which part of it is the program.
#include <string>

#include "platform/environment.h"
#include "platform/process.h"

namespace {

// The drive and folder of a path, with the trailing separator: "C:\Program Files\App\"
// or "\\server\share\tools\".
std::u16string FolderOf(const std::u16string& path) {
    const std::size_t separator = path.find_last_of(u"\\/");
    return separator == std::u16string::npos ? std::u16string() : path.substr(0, separator + 1);
}

}  // namespace

int main() {
    const auto modulePath = platform::GetModulePath();
    if (!modulePath) {
        return 0;
    }
    const std::u16string program = FolderOf(*modulePath) + u"Quorvel.exe";
    const auto child = platform::StartProcess(program, {program, u"-histview"}, {});
    if (!child) {
        return 0;
    }
    // Quorvel keeps running whatever the wait says; its handle is the system's to close
    // when Launchory ends.
    return platform::WaitUntilIdleForInput(*child) ? 1 : 0;
}
