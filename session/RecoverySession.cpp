#include "session/RecoverySession.h"

#include "basics/MessageNumbers.h"
#include "basics/XeException.h"
#include "platform/files.h"
#include "recovery/RecoveryCheck.h"
#include "shell/DesktopFolder.h"
#include "storage/UtilFile.h"

namespace session {

namespace msg = basics::msg;

using basics::CXeMiscException;
using basics::FormatMessageText;
using storage::CopyFolderTree;
using storage::GetPathFileName;
using storage::GetPathKind;
using storage::JoinPath;
using storage::MakeUniqueProjectFileName;
using storage::PathFolder;

RunOutcome RecoverySession::AutoStart(const std::u16string& path, bool desktop) {
    if (GetPathKind(path) != PathFolder) {
        AppendLogMessage(msg::kNotProject);
        AppendLogLine(path);
        return {};
    }
    std::optional<std::u16string> target = path;
    if (desktop) {
        // A copy that fails is logged as such, and nothing is recovered.
        const RunOutcome copied = RunGuarded([&] {
            target = CopyToDesktop(path);
            return target.has_value();
        });
        if (!copied.succeeded) {
            if (!copied.errorText.empty()) {
                AppendLogMessage(msg::kRunFailed);
            }
            return copied;
        }
    }
    ShowTarget(*target);
    const RunOutcome outcome = RunGuarded([&] { return RecoverProject(*target) != 0; });
    if (!outcome.succeeded) {
        AppendLogMessage(msg::kRunFailed);
        return outcome;
    }
    if (desktop) {
        platform::RemoveFolder(path);  // only an empty folder goes
    }
    return outcome;
}

RunOutcome RecoverySession::Start(const std::u16string& path) {
    return RunGuarded([&] { return RecoverProject(path) != 0; });
}

void RecoverySession::ShowTarget(const std::u16string&) {}

std::optional<std::u16string> RecoverySession::CopyToDesktop(const std::u16string& path) {
    const std::optional<std::u16string> desktop = shell::GetDesktopFolder();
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

CheckOutcome RecoverySession::Check(const std::u16string& path) {
    return CheckGuarded([&] { return recovery::CheckRecovery(*this, path); });
}

}  // namespace session
