/*
 * Builds a random project for recovery or conversion and sometimes leaves it as an interrupted
 * replay or an interrupted conversion would. It then runs the program's check and its run, one
 * after the other, and reports the first way they disagree. CheckAgainstRun picks the maker and
 * the pair of entry points. Disagreement keeps the made project's entries open through HeldEntries
 * and requires the check to leave every tree stamp as it was. It then compares, in order, the
 * verdict against the run's result and changes, the listed changes, the run's progress, the
 * planned totals and the logs. AsTheRunLogs rewrites the check's log first, because the check
 * words its start, its verdict and its account of an interrupted run differently.
 */
#include "support/check_agreement.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "basics/MessageNumbers.h"
#include "basics/MessageText.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionRecord.h"
#include "conversion/StoreFiles.h"
#include "platform/native_text.h"
#include "recovery/JournalReader.h"
#include "recovery/Recovery.h"
#include "recovery/ReplayProgress.h"
#include "storage/CrcFile.h"
#include "storage/FileSystem.h"
#include "support/log_recorder.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"

namespace {

namespace fs = std::filesystem;
namespace msg = basics::msg;

using Lines = std::vector<std::u16string>;

// Holds the entries that another program holds while a check and a run work.
class HeldEntries {
  public:
    // Opens every exclusively held path with the exclusive mode and every shared one with the
    // shared mode, but a folder gets the folder-hold mode whichever list it is in. A path that
    // fails to open is simply not held.
    explicit HeldEntries(const fixtures::MadeProject& made) {
        for (const auto& [paths, mode] : {std::pair{&made.heldExclusive, platform::kReadExclusive},
                                          std::pair{&made.heldShared, platform::kReadShared}}) {
            for (const fs::path& path : *paths) {
                auto file = std::make_unique<storage::File>();
                // symlink_status looks at the entry itself, so a link to a folder is opened with
                // its list's mode, not as a folder.
                const bool folder = fs::is_directory(fs::symlink_status(path));
                if (file->Open(ToU16(path), folder ? platform::kHoldFolder : mode)) {
                    held_.push_back(std::move(file));
                }
            }
        }
    }

  private:
    // Owning the open files keeps them held as long as the object lives; Disagreement keeps it
    // alive across both the check and the run.
    std::vector<std::unique_ptr<storage::File>> held_;
};

// Every entry with its kind, bytes and permissions: what a run changes, times aside.
TreeStamps Contents(const fs::path& root) {
    // Stamps are cut at " modified ", so a run that rewrites a file with the same bytes and
    // permissions does not count as changing it. A stamp without that text is kept whole, because
    // find gives npos.
    TreeStamps contents = StampTree(root);
    for (auto& [path, stamp] : contents) {
        stamp = stamp.substr(0, stamp.find(" modified "));
    }
    return contents;
}

std::u16string Text(unsigned number) {
    // A message number with no text gives an empty string instead of failing.
    return basics::FindMessageText(number).value_or(u"");
}

// The check's log as the run's: its changes and its verdict left out, its start and its
// account of an interrupted run as the run says them.
Lines AsTheRunLogs(const LogRecorder& check) {
    // Change lines are dropped only in the order the check recorded them. A line is skipped only
    // when it equals the next unmatched change, so a repeat of a change's text after the changes
    // are used up is kept.
    Lines lines;
    std::size_t change = 0;
    for (const std::u16string& line : check.lines) {
        if (change < check.changes.size() && line == check.changes[change]) {
            ++change;
            continue;
        }
        if (line == Text(msg::kCheckBegins)) {
            lines.push_back(Text(msg::kRunBegins));
        } else if (line == Text(msg::kCheckCompletesRun)) {
            lines.push_back(Text(msg::kInterruptedCompleted));
        } else if (line == Text(msg::kCheckUndoesRun)) {
            lines.push_back(Text(msg::kInterruptedUndone));
        } else {
            lines.push_back(line);
        }
    }
    // At most one line is removed, and only when the last line is one of these verdict texts; the
    // break stops a second verdict from being checked against the new last line.
    for (const unsigned verdict :
         {msg::kCheckFoundNothing, msg::kCheckWouldFail, msg::kCheckNothingToRecover}) {
        if (!lines.empty() && lines.back() == Text(verdict)) {
            lines.pop_back();
            break;
        }
    }
    return lines;
}

std::string Joined(const Lines& lines) {
    std::string text;
    for (const std::u16string& line : lines) {
        // Each line goes on its own indented line of the report.
        text += "\n    " + platform::ToUtf8(line);
    }
    return text;
}

const char* VerdictName(basics::CheckVerdict verdict) {
    switch (verdict) {
        case basics::CheckVerdict::NothingToDo:
            return "nothing to do";
        case basics::CheckVerdict::WorkToDo:
            return "work to do";
        case basics::CheckVerdict::Cancelled:
            return "cancelled";
        case basics::CheckVerdict::WouldFail:
            break;
    }
    // WouldFail leaves the switch and lands here, and so does any value outside the four named
    // ones.
    return "would fail";
}

// What is wrong with the progress a run told: it planned once at most, never went back
// nor past its total, and a run that succeeded after planning ended at the total.
std::string ProgressFault(const LogRecorder& run, bool succeeded) {
    if (run.plans > 1) {
        return "planned " + std::to_string(run.plans) + " times";
    }
    if (run.wentBack || run.passedTotal) {
        return run.wentBack ? "went back" : "passed its total";
    }
    // Only a successful run that planned exactly once must end at its total. For example, done 7
    // of total 9 gives "ended at 7 of 9".
    if (succeeded && run.plans == 1 && run.last.done != run.last.total) {
        return "ended at " + std::to_string(run.last.done) + " of " +
               std::to_string(run.last.total);
    }
    return {};
}

// Makes the check and then the run of `project` and tells where they disagree.
template <typename Check, typename Run>
Agreement Disagreement(const fs::path& project, const fixtures::MadeProject& made, Check check,
                       Run run, bool runLogsSuccess) {
    // The stamped tree is the project's parent folder, so anything else in that folder counts as a
    // change too.
    const fs::path root = project.parent_path();
    // The entries are held before the first stamp, so the check and the run both meet the same
    // open files.
    HeldEntries held(made);
    const TreeStamps before = StampTree(root);
    LogRecorder checkLog;
    const basics::CheckVerdict verdict = check(ToU16(project), checkLog);
    // Full stamps, times included, are compared here, so any touch by the check counts; the run is
    // judged on Contents, which ignores times.
    if (StampTree(root) != before) {
        return {verdict, "the check changed the tree"};
    }
    const TreeStamps contents = Contents(root);
    LogRecorder runLog;
    const basics::RunResult result = run(ToU16(project), runLog);
    const bool changed = Contents(root) != contents;

    std::ostringstream problem;
    // True when the check foretold failure and the run succeeded, or when it foretold anything
    // else (Cancelled included) and the run failed.
    if ((verdict == basics::CheckVerdict::WouldFail) == result.Succeeded()) {
        problem << "the check said " << VerdictName(verdict) << ", the run "
                << (result.Succeeded() ? "succeeded" : "failed");
    } else if (verdict == basics::CheckVerdict::NothingToDo && changed) {
        problem << "the check found nothing to do, the run changed the project";
    } else if (verdict == basics::CheckVerdict::WorkToDo && !changed) {
        problem << "the check found work to do, the run changed nothing";
    } else if (checkLog.changes != runLog.changes) {
        problem << "the changes differ";
    } else if (const std::string fault = ProgressFault(runLog, result.Succeeded());
               !fault.empty()) {
        problem << "the run's progress " << fault;
    } else if (checkLog.last.total != runLog.last.total) {
        problem << "the check planned " << checkLog.last.total << " units, the run "
                << runLog.last.total;
    } else {
        Lines runLines = runLog.lines;
        // When runLogsSuccess is set, a successful run's last line is taken as its closing report,
        // which the check has no line for, and it is dropped.
        if (runLogsSuccess && result.Succeeded() && !runLines.empty()) {
            runLines.pop_back();
        }
        if (AsTheRunLogs(checkLog) != runLines) {
            problem << "the logs differ";
        }
    }
    // Each branch above writes to `problem` only when it finds a disagreement.
    if (problem.str().empty()) {
        return {verdict, {}};
    }
    // Both full logs are appended, unrewritten, so the report shows what each actually said.
    problem << "\n  the check (" << VerdictName(verdict) << "):" << Joined(checkLog.lines)
            << "\n  the run:" << Joined(runLog.lines);
    return {verdict, problem.str()};
}

// At times, the mark of a replay of the project's first journal that stopped part-way, at
// one of its records or, rarely, anywhere.
void LeaveRandomMark(const fs::path& project, fixtures::Choices& choices) {
    const fs::path journal = project / ".rcv" / "1.m";
    if (!choices.Chance(15) || !fs::is_regular_file(fs::symlink_status(journal))) {
        return;
    }
    // The mark's identity needs the journal's stored CRC, so a journal that fails its CRC check,
    // or whose payload end or stored CRC cannot be read, gets no mark.
    storage::CrcFile file;
    if (!file.Open(ToU16(journal), platform::kReadShared) ||
        storage::VerifyCRCFile(file) != storage::CRCFileIntact) {
        return;
    }
    recovery::JournalReader reader(file);
    const auto payloadEnd = reader.PayloadEnd();
    const std::optional<std::uint16_t> storedCRC =
        std::holds_alternative<std::uint64_t>(payloadEnd)
            ? reader.StoredCRC(std::get<std::uint64_t>(payloadEnd))
            : std::nullopt;
    if (!storedCRC) {
        return;
    }
    // Where records end, newest first: the places a mark may point to.
    std::vector<std::uint64_t> ends{std::get<std::uint64_t>(payloadEnd)};
    // Walks back from the payload end, one record at a time, by each record's start until offset 0
    // or an unreadable record. For example, records [0,40) and [40,100) give ends {100, 40, 0}.
    while (ends.back() != 0) {
        const auto record = reader.RecordEndingAt(ends.back());
        if (!std::holds_alternative<recovery::JournalRecord>(record)) {
            break;
        }
        ends.push_back(std::get<recovery::JournalRecord>(record).start);
    }
    std::uint64_t end = ends[choices.Below(static_cast<unsigned>(ends.size()))];
    if (choices.Chance(10)) {
        // Now and then any offset from 0 to the payload end is taken instead, not only a record
        // boundary.
        end = choices.Below(static_cast<unsigned>(ends.front()) + 1);
    }
    const recovery::JournalIdentity identity{u"1.m", file.GetSize(), *storedCRC};
    // The journal is closed before the progress mark is written for it.
    file.Close();
    recovery::ReplayProgress progress(storage::TheDisk());
    // Begin writes the progress mark for this journal at `end`. Nothing is replayed, so the
    // project looks like a replay stopped there.
    progress.Begin(ToU16(project), identity, end, std::nullopt);
}

// At times, what a conversion killed part-way leaves: its record, tables backed up and
// partly written, renames made, the marker renamed.
void InterruptConversionRandomly(const fs::path& project, fixtures::Choices& choices) {
    if (!choices.Chance(15) || !fs::is_regular_file(project / "0.vhtb") ||
        !fs::is_directory(project / ".own")) {
        return;
    }
    const std::u16string p = ToU16(project);
    conversion::StoreFiles files;
    // CollectStoreFiles returns the problems it met, so a non-empty result or a failed record
    // write leaves the project as made. The record is written before any table is touched.
    if (!conversion::CollectStoreFiles(storage::TheDisk(), p, files).empty() ||
        !conversion::WriteConversionRecord(storage::TheDisk(), p, files)) {
        return;
    }
    // When not renaming, the record stays at the patching stage. Each record table is then skipped
    // by chance or backed up to .vhod, and only sometimes copied back, so a table may exist only
    // as its backup. When renaming, every record table is backed up and copied back.
    const bool renaming = choices.Chance(50);
    std::error_code error;
    for (const std::u16string& table : files.tables) {
        if (!conversion::IsRecordTable(table) || (!renaming && choices.Chance(40))) {
            continue;
        }
        const fs::path backup = conversion::WithSuffix(table, u".vhod");
        // An existing backup is never overwritten.
        if (fs::exists(fs::symlink_status(backup))) {
            continue;
        }
        fs::rename(fs::path(table), backup, error);
        if (!error && (renaming || choices.Chance(50))) {
            fs::copy_file(backup, fs::path(table), error);
        }
    }
    if (!renaming) {
        return;
    }
    // Moving the record to its renaming-stage path marks the later stage.
    fs::rename(fs::path(conversion::ConversionRecordPath(p, conversion::ConversionStage::Patching)),
               fs::path(conversion::ConversionRecordPath(p, conversion::ConversionStage::Renaming)),
               error);
    for (const auto& [paths, suffix] :
         {std::pair{&files.tables, u".vhpt"}, std::pair{&files.indexes, u".vhpi"}}) {
        for (const std::u16string& path : *paths) {
            const fs::path target = conversion::WithSuffix(path, suffix);
            // 0.vhtb is left out here; its rename, the commit, is a separate rarer step below.
            // Existing targets are not replaced.
            if (path != ToU16(project / "0.vhtb") && choices.Chance(60) &&
                !fs::exists(fs::symlink_status(target))) {
                fs::rename(fs::path(path), target, error);
            }
        }
    }
    if (choices.Chance(30) && !fs::exists(project / "0.vhpt")) {
        fs::rename(project / "0.vhtb", project / "0.vhpt", error);  // the commit
    }
}

// The program's project made from `choices`, left as the program meets them.
fixtures::MadeProject MakeProject(CheckedProgram program, const fs::path& project,
                                  fixtures::Choices& choices) {
    // Recovery projects may get a stopped-replay mark; the rest are version-4 projects that may
    // get an interrupted conversion.
    if (program == CheckedProgram::Recovery) {
        fixtures::MadeProject made = fixtures::MakeRandomRecoveryProject(project, choices);
        LeaveRandomMark(project, choices);
        return made;
    }
    fixtures::MadeProject made = fixtures::MakeRandomVersion4Project(project, choices);
    InterruptConversionRandomly(project, choices);
    return made;
}

}  // namespace

// whenMade runs after the project and any interruption are made, but before entries are held and
// the tree is stamped, so whatever it writes belongs to the before-state.
Agreement CheckAgainstRun(CheckedProgram program, const fs::path& folder,
                          fixtures::Choices& choices, const std::function<void()>& whenMade) {
    const fs::path project = folder / "p.mdpj";
    const fixtures::MadeProject made = MakeProject(program, project, choices);
    if (whenMade) {
        whenMade();
    }
    if (program == CheckedProgram::Recovery) {
        // True here: a successful recovery's last log line is dropped before the logs are
        // compared. Conversion passes false below.
        return Disagreement(
            project, made,
            [](const std::u16string& path, LogRecorder& log) {
                return recovery::CheckRecovery(path, log);
            },
            [](const std::u16string& path, LogRecorder& log) {
                return recovery::RecoverProject(path, log);
            },
            true);
    }
    return Disagreement(
        project, made,
        [](const std::u16string& path, LogRecorder& log) {
            return conversion::CheckConversion(path, log);
        },
        [](const std::u16string& path, LogRecorder& log) {
            return conversion::ConvertProject(path, log);
        },
        false);
}
