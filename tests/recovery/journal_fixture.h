// What the journal replay tests share: a scratch project inside a temporary folder,
// with a sibling folder "outside" that no replay may change, and the replay of a
// journal file opened as the recovery run opens it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "basics/Failure.h"
#include "recovery/JournalReplay.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"
#include "tools/fixtures/JournalBuilder.h"

class ReplayProject {
  public:
    ReplayProject();

    const std::filesystem::path& Root() const { return temp_.Path(); }
    std::filesystem::path Project() const { return Root() / "p.mdpj"; }
    std::filesystem::path Outside() const { return Root() / "outside"; }
    // P as the run receives it.
    std::u16string P() const { return ToU16(Project()); }
    // P + a stored name, joined as the replay joins it.
    std::u16string X(std::u16string_view storedName) const;

    // Writes a journal file into P/.rcv and returns its path.
    std::filesystem::path WriteJournal(
        const fixtures::JournalBuilder& journal,
        fixtures::JournalFraming framing = fixtures::JournalFraming::Intact) const;
    std::filesystem::path WriteJournalBytes(const fixtures::Bytes& bytes) const;

  private:
    TempFolder temp_;
};

// Opens the journal with read and write access and no sharing, as the run does, and
// replays it on the project; the failure when the replay throws one.
std::optional<basics::Failure> ReplayJournalFile(const std::filesystem::path& journal,
                                                 const std::u16string& project);
// Replays an open journal; the failure when the replay throws one.
std::optional<basics::Failure> Replayed(storage::CrcFile& journal, const std::u16string& project);
// The lines the recovery logs for a failure.
std::vector<std::u16string> FailureLines(const basics::Failure& failure);

// The bytes of a file as a string, for comparisons with ReadBytes.
std::string AsString(const fixtures::Bytes& bytes);
fixtures::Bytes AsBytes(std::string_view text);

// The tree of the project without its journal folder.
TreeSnapshot ProjectTree(const ReplayProject& project);

// A tree picture made by hand: a path with bytes is a file, one without is a folder.
using ExpectedEntry = std::pair<std::string, std::optional<std::string>>;
TreeSnapshot Tree(std::initializer_list<ExpectedEntry> entries);
