// The recovery's check against the recovery itself, on a project whose journal is any of
// the journal inputs (with an interrupted replay's mark, at times): the check changes
// nothing, inside the project or beside it, and foretells the recovery that follows it:
// "would fail" exactly when the recovery fails, with the very message and path the
// recovery logs, and "nothing to do" only where the recovery changes nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_inputs.h"
#include "fuzz_support.h"
#include "journal_file.h"
#include "platform/native_text.h"
#include "recovery/Recovery.h"
#include "support/log_recorder.h"

namespace {

namespace fs = std::filesystem;

using basics::CheckVerdict;
using fuzz::Bytes;
using fuzz::Require;

// A whole project: its marker, the owner folder with key files to repair and to delete,
// an index whose next number they take, and links out of it.
void WriteProject(const fs::path& project) {
    fuzz::WriteReplayEntries(project);
    WriteBytes(project / "0.vhpt", "marker");
    fs::create_directories(project / ".rcv");
    std::string index(28, '\0');
    index[16] = 7;  // the number of its last entry
    WriteBytes(project / "notes" / "4.vhpi", index);
    WriteBytes(project / ".own" / "$notes$4$.k", "short");
    WriteBytes(project / ".own" / "$gone$.k", std::string(24, 'k'));
    const fs::path outside = project.parent_path() / "outside";
    fs::create_directory_symlink(outside, project / "link");
    fs::create_symlink(outside / "b.bin", project / "filelink");
}

const fuzz::ScratchArea& Area() {
    static const fuzz::ScratchArea area("p.mdpj", WriteProject, fuzz::WriteReplayEntries);
    return area;
}

// Whether the recovery succeeded.
bool Recover(LogRecorder& run) {
    return recovery::RecoverProject(Area().P(), run).Succeeded();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool textsInstalled = (fuzz::InstallRunTexts(), true);
    (void)textsInstalled;
    const fuzz::ScratchArea& area = Area();
    const fuzz::JournalInput input = fuzz::DecodeJournalInput({data, size});
    const Bytes file = fuzz::JournalFileOf(input);
    fuzz::WriteNewFile(area.Project() / ".rcv" / "1.m", file);
    if (input.mark) {
        fuzz::LeaveMark(area.P(), *input.mark, file);
    }

    const TreeSnapshot before = fuzz::PictureTree(area.Project());
    LogRecorder check;
    const CheckVerdict verdict = recovery::CheckRecovery(area.P(), check);
    const TreeSnapshot afterCheck = fuzz::PictureTree(area.Project());
    if (afterCheck != before) {
        fuzz::Fail("the check changed the project: " + fuzz::FirstDifference(before, afterCheck));
    }
    area.RequireOutsideUnchanged();

    LogRecorder run;
    const bool recovered = Recover(run);
    area.RequireOutsideUnchanged();
    if (recovered != (verdict != CheckVerdict::WouldFail)) {
        fuzz::Fail("the check foretells whether the recovery fails; the check: " +
                   fuzz::JoinedLines(check.lines) +
                   "; the recovery: " + fuzz::JoinedLines(run.lines));
    }
    if (verdict == CheckVerdict::WouldFail) {
        // The check ends with the last two lines of the recovery's failure (its message and
        // path, or its path and cause), then its own last line.
        Require(check.lines.size() >= 3, "a failing check logs why");
        const auto stop = check.lines.end() - 3;
        if (std::search(run.lines.begin(), run.lines.end(), stop, stop + 2) == run.lines.end()) {
            fuzz::Fail("the check stops with the recovery's failure; the check: " +
                       fuzz::JoinedLines(check.lines) +
                       "; the recovery: " + fuzz::JoinedLines(run.lines));
        }
    }
    if (verdict == CheckVerdict::NothingToDo) {
        Require(fuzz::PictureTree(area.Project()) == before,
                "a recovery the check found nothing for changes nothing");
    }
    area.ResetProject();
    return 0;
}
