// A journal file as another program left it in P/.rcv: any bytes as they stand, any
// payload framed by the target, or records written by the target with their lengths right
// and framed, so that most inputs reach the record operations. The frame check, the journal's
// check and the replay run as the recovery run has them, on a project whose links lead
// to a folder beside it with entries of the same names; nothing outside the project may
// change, a refused journal changes nothing at all, and a replay ends either without a
// log line or with two and the file error. The input may also leave the mark of an
// interrupted replay of the journal, with any end, for the replay to go on from; and a
// replay that failed after its mark was made is run again, as the next run would.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "basics/Failure.h"
#include "basics/MessageNumbers.h"
#include "fuzz_inputs.h"
#include "fuzz_support.h"
#include "journal_file.h"
#include "platform/files.h"
#include "recovery/JournalCheck.h"
#include "recovery/JournalReplay.h"
#include "recovery/Recovery.h"
#include "recovery/ReplayProgress.h"
#include "storage/CrcFile.h"
#include "storage/UtilFile.h"
#include "support/log_recorder.h"

namespace {

namespace fs = std::filesystem;

using basics::Failure;
using fuzz::Bytes;
using fuzz::Require;
using storage::CrcFile;

void WriteProject(const fs::path& project) {
    fuzz::WriteReplayEntries(project);
    WriteBytes(project / "0.vhpt", "marker");
    fs::create_directories(project / ".rcv");
    const fs::path outside = project.parent_path() / "outside";
    fs::create_directory_symlink(outside, project / "link");
    fs::create_directory_symlink("../outside/sub", project / "sublink");
    fs::create_symlink(outside / "b.bin", project / "filelink");
}

const fuzz::ScratchArea& Area() {
    static const fuzz::ScratchArea area("p.mdpj", WriteProject, fuzz::WriteReplayEntries);
    return area;
}

// The verdict of the frame check, worked out on the bytes in memory.
int ExpectedVerdict(const Bytes& file) {
    if (file.size() < storage::kCRCTrailerSize) {
        return storage::CRCFileNotFramed;
    }
    const std::size_t payload = file.size() - storage::kCRCTrailerSize;
    if (!std::equal(file.begin() + static_cast<std::ptrdiff_t>(payload) + 2, file.end(),
                    storage::kCRCFileMarker)) {
        return storage::CRCFileNotFramed;
    }
    const std::uint16_t stored = static_cast<std::uint16_t>(file[payload] | file[payload + 1] << 8);
    return storage::ComputeCRC16(file.data(), payload) == stored ? storage::CRCFileIntact
                                                                 : storage::CRCFileDamaged;
}

// The replay of an open journal; the failure when it throws one.
std::optional<Failure> Replay(CrcFile& journal) {
    try {
        recovery::ReplayJournal(storage::TheDisk(), journal, Area().P());
    } catch (const Failure& error) {
        return error;
    }
    return std::nullopt;
}

// What every failed replay must look like, whatever its records: the lines the run logs
// for it, a message, a path and the cause of a failed call, and the file that the error
// box names.
std::vector<std::u16string> RequireReplayEnding(const std::optional<Failure>& error) {
    LogRecorder log;
    if (error) {
        recovery::LogFailure(log, *error);
        Require(log.lines.size() == (error->Cause() != 0 ? 3u : 2u),
                "a failed replay logs its message, a path and its cause");
        Require(!error->FileName().empty(), "a failed replay names its file");
    }
    return log.lines;
}

std::u16string Ascii(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

enum class Outcome { NotReplayed, Refused, Replayed, Failed };

// Opens the journal as the run does and replays it when its frame is intact.
Outcome RunJournal(const fs::path& path, const Bytes& file, const TreeSnapshot& expected) {
    CrcFile journal;
    Require(journal.Open(ToU16(path), platform::kUpdateExclusive), "the journal opens");
    const int verdict = storage::VerifyCRCFile(journal);
    Require(verdict == ExpectedVerdict(file), "the frame check judges the trailer as it stands");
    // The check reads any bytes without harm, framed or not.
    const std::optional<recovery::JournalDamage> damage = recovery::CheckJournal(journal);
    if (verdict != storage::CRCFileIntact) {
        return Outcome::NotReplayed;
    }
    const std::optional<Failure> error = Replay(journal);
    const std::vector<std::u16string> lines = RequireReplayEnding(error);
    if (damage) {
        // Refused before anything of it is applied: the journal is named, nothing changed.
        const unsigned message = damage->fault == recovery::JournalFault::Unreadable
                                     ? basics::msg::kCannotAccess
                                     : basics::msg::kDamaged;
        Require(error && error->FileName() == ToU16(path), "a refused journal is named");
        Require(lines[0] == Ascii("T" + std::to_string(message)),
                "a refused journal logs the message of its fault");
        journal.Close();  // held without sharing, it could not be read for the picture
        const TreeSnapshot found = fuzz::PictureTree(Area().Project());
        if (found != expected) {
            fuzz::Fail("a refused journal changed the project: " +
                       fuzz::FirstDifference(expected, found));
        }
        return Outcome::Refused;
    }
    return error ? Outcome::Failed : Outcome::Replayed;
}

// The project as the replay finds it: the template, the journal and the mark.
TreeSnapshot BeforeReplay(const Bytes& file) {
    TreeSnapshot tree = Area().TemplateTree();
    tree[".rcv/1.m"] = {TreeEntry::Kind::File, fuzz::PicturedBytes(file), {}};
    const fs::path mark = Area().Project() / ".rcv" / "Salvane.replay";
    if (storage::GetPathKind(ToU16(mark)) != storage::PathMissing) {
        tree[".rcv/Salvane.replay"] = fuzz::PictureTree(mark.parent_path()).at("Salvane.replay");
    }
    return tree;
}

// The next run goes on with a replay that failed after its mark was made.
void RunAgain(const fs::path& path) {
    const std::u16string mark = recovery::ReplayMarkPath(Area().P());
    if (storage::GetPathKind(mark) != storage::PathFile) {
        return;
    }
    CrcFile journal;
    // A record may have removed the journal or its folder.
    if (!journal.Open(ToU16(path), platform::kUpdateExclusive) ||
        storage::VerifyCRCFile(journal) != storage::CRCFileIntact) {
        return;
    }
    RequireReplayEnding(Replay(journal));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool textsInstalled = (fuzz::InstallRunTexts(), true);
    (void)textsInstalled;
    const fuzz::ScratchArea& area = Area();
    const fuzz::JournalInput input = fuzz::DecodeJournalInput({data, size});
    const Bytes file = fuzz::JournalFileOf(input);
    const fs::path path = area.Project() / ".rcv" / "1.m";
    fuzz::WriteNewFile(path, file);
    if (input.mark) {
        fuzz::LeaveMark(area.P(), *input.mark, file);
    }

    const Outcome outcome = RunJournal(path, file, BeforeReplay(file));
    if (outcome == Outcome::Failed) {
        RunAgain(path);
    }
    if (outcome != Outcome::NotReplayed) {
        area.RequireOutsideUnchanged();
    }
    // Without a replay, or refused, the project was left as it was, but for a mark.
    if (input.mark || outcome == Outcome::Replayed || outcome == Outcome::Failed) {
        area.ResetProject();
    }
    return 0;
}
