#include "programs/SalvaneConsole.h"

#include "platform/files.h"
#include "shell/ConsoleMode.h"
#include "shell/DesktopFolder.h"
#include "storage/MessageNumbers.h"
#include "storage/UtilFile.h"
#include "storage/XeException.h"

namespace programs {

namespace msg = storage::msg;

using shell::GetDesktopFolder;
using shell::kExitFailed;
using shell::kExitSucceeded;
using shell::WriteConsoleError;
using shell::WriteConsoleLogLine;

using storage::CException;
using storage::CopyFolderTree;
using storage::CXeMiscException;
using storage::FormatMessageText;
using storage::GetPathFileName;
using storage::GetPathKind;
using storage::JoinPath;
using storage::MakeUniqueProjectFileName;
using storage::PathFolder;

void SalvaneConsole::AppendLogLine(const std::u16string& text) {
    WriteConsoleLogLine(u"", text);
}

int SalvaneConsole::Run(const std::u16string& path, bool desktop) {
    if (GetPathKind(path) != PathFolder) {
        AppendLogMessage(msg::kNotProject);
        AppendLogLine(path);
        return kExitFailed;
    }
    std::u16string target = path;
    if (desktop) {
        const std::optional<std::u16string> copy = CopyToDesktop(path);
        if (!copy) {
            return kExitFailed;
        }
        target = *copy;
    }
    try {
        if (RecoverProject(target) == 0) {
            AppendLogMessage(msg::kRunFailed);
            return kExitFailed;
        }
    } catch (const CException& error) {
        // A replay failure: the run logged its lines; the error's own text names the file.
        AppendLogMessage(msg::kRunFailed);
        WriteConsoleError(error.GetErrorText());
        return kExitFailed;
    }
    if (desktop) {
        platform::RemoveFolder(path);  // only an empty folder goes
    }
    return kExitSucceeded;
}

std::optional<std::u16string> SalvaneConsole::CopyToDesktop(const std::u16string& path) {
    const std::optional<std::u16string> desktop = GetDesktopFolder();
    if (!desktop) {
        AppendLogMessage(msg::kNoDesktop);
        return std::nullopt;
    }
    std::u16string target;
    try {
        target = MakeUniqueProjectFileName(JoinPath(*desktop, u"Untitled"));
    } catch (const CXeMiscException&) {
        AppendLogMessage(msg::kCopyFailed);
        return std::nullopt;
    }
    if (!CopyFolderTree(path, target)) {
        AppendLogMessage(msg::kCopyFailed);
        return std::nullopt;
    }
    AppendLogLine(FormatMessageText(msg::kDesktopCopy, GetPathFileName(target)));
    return target;
}

}  // namespace programs
