#include "session/RecoverySession.h"

#include "basics/MessageNumbers.h"
#include "basics/MessageText.h"
#include "platform/files.h"
#include "recovery/Recovery.h"
#include "shell/DesktopFolder.h"
#include "storage/UtilFile.h"

namespace session {

namespace msg = basics::msg;

using basics::Failure;
using basics::FormatMessageText;
using basics::LogMessage;
using basics::LogText;
using storage::CopyFolderTree;
using storage::GetPathFileName;
using storage::GetPathKind;
using storage::JoinPath;
using storage::MakeUniqueProjectFileName;
using storage::PathFolder;

std::u16string ReplayStoppedText(const std::u16string& fileName) {
    // The text must be there even when the language library lacks message 260: the
    // error box is how a failed replay reaches the user.
    const std::optional<std::u16string> format = basics::FindMessageText(msg::kFileError);
    if (!format) {
        return fileName;
    }
    return basics::FormatString(*format, fileName);
}

RunOutcome RecoverySession::Recover(const std::u16string& path) {
    basics::RunResult result;
    RunOutcome outcome = RunGuarded([&] {
        result = recovery::RecoverProject(path, observer_);
        return result.Succeeded();
    });
    outcome.cancelled = result.cancelled;
    const std::optional<Failure>& failure = result.failure;
    // A replay that stopped, and a fault of the program, show in an error box as well.
    if (failure && !failure->FileName().empty()) {
        outcome.errorText = ReplayStoppedText(failure->FileName());
        // The box tells the cause as the log does, on a line of its own.
        if (failure->Cause() != 0) {
            outcome.errorText += u"\n" + CauseLineOf(*failure);
        }
    } else if (failure && failure->IsInternal()) {
        outcome.errorText = ReportOf(*failure);
    } else if (failure && ShowsInABox(*failure)) {
        outcome.errorText = BoxTextOf(*failure);
    }
    return outcome;
}

RunOutcome RecoverySession::AutoStart(
    const std::u16string& path, bool desktop,
    const std::function<void(const std::u16string&)>& showTarget) {
    if (GetPathKind(path) != PathFolder) {
        LogMessage(observer_, msg::kNotProject);
        LogText(observer_, path);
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
                LogMessage(observer_, msg::kRunFailed);
            }
            return copied;
        }
    }
    if (showTarget) {
        showTarget(*target);
    }
    const RunOutcome outcome = Recover(*target);
    if (outcome.cancelled) {
        return outcome;  // the run said that it stopped
    }
    if (!outcome.succeeded) {
        LogMessage(observer_, msg::kRunFailed);
        return outcome;
    }
    if (desktop) {
        platform::RemoveFolder(path);  // only an empty folder goes
    }
    return outcome;
}

RunOutcome RecoverySession::Start(const std::u16string& path) {
    return Recover(path);
}

std::optional<std::u16string> RecoverySession::CopyToDesktop(const std::u16string& path) {
    const std::optional<std::u16string> desktop = shell::GetDesktopFolder();
    if (!desktop) {
        LogMessage(observer_, msg::kNoDesktop);
        return std::nullopt;
    }
    std::u16string target;
    try {
        target = MakeUniqueProjectFileName(JoinPath(*desktop, u"Untitled"));
    } catch (const Failure&) {
        LogMessage(observer_, msg::kCopyFailed);
        return std::nullopt;
    }
    if (!CopyFolderTree(path, target)) {
        LogMessage(observer_, msg::kCopyFailed);
        return std::nullopt;
    }
    LogText(observer_, FormatMessageText(msg::kDesktopCopy, GetPathFileName(target)),
            msg::kDesktopCopy);
    return target;
}

CheckOutcome RecoverySession::Check(const std::u16string& path) {
    return CheckGuarded([&] { return recovery::CheckRecovery(path, observer_); });
}

}  // namespace session
