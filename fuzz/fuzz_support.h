// What the targets that work on files share: the abort that reports a broken rule (so
// that libFuzzer keeps the input), the texts of the messages the runs log, and a scratch
// area: a temporary folder, made once per process, holding a project made afresh from a
// template for each input and entries outside it that nothing may change.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_inputs.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"

namespace fuzz {

// Writes `what` to the standard error stream and aborts.
[[noreturn]] void Fail(std::string_view what);
inline void Require(bool holds, std::string_view what) {
    if (!holds) {
        Fail(what);
    }
}

// Installs short texts "T<number>" for the messages the runs log and raise, and the
// formats of the file error and the internal error.
void InstallRunTexts();

// The temporary folder of the process: in /dev/shm where there is one, since every input
// writes and reads files there and a memory file system keeps that off the disk.
std::filesystem::path TemporaryBase();
// The beginning of its name: a target that aborted leaves it behind, to be recognised.
inline constexpr std::string_view kFolderPrefix = "quorvel-fuzz-";

class ScratchArea {
  public:
    using Builder = std::function<void(const std::filesystem::path& folder)>;

    // Writes the project's template with `project` and the folder beside the project
    // with `outside`, each given its (existing) folder, then makes the project.
    ScratchArea(std::string_view projectName, const Builder& project, const Builder& outside);

    std::filesystem::path Project() const { return temp_.Path() / projectName_; }
    std::filesystem::path Outside() const { return temp_.Path() / "outside"; }
    std::filesystem::path Template() const { return temp_.Path() / "template"; }
    // The project as the runs receive it.
    std::u16string P() const { return ToU16(Project()); }
    // The picture of the template (PictureTree), as the project stands after a reset.
    const TreeSnapshot& TemplateTree() const { return templateTree_; }

    // Makes the project a copy of its template again: only the entries that differ are
    // copied anew.
    void ResetProject() const;
    // Aborts when anything in the temporary folder but the project differs from what it
    // was when the area was made, the template and the folders' own entries included.
    void RequireOutsideUnchanged() const;

  private:
    TreeSnapshot OutsideTree() const;

    TempFolder temp_;
    std::string projectName_;
    TreeSnapshot templateTree_;
    TreeSnapshot outsideTree_;
};

// A picture of the tree below `root` as SnapshotTree makes one, but made through the
// platform layer, with links by their kind alone and files over 64 KiB by their size
// alone: a replay may leave a sparse file of up to 2 GiB, which is not worth reading.
TreeSnapshot PictureTree(const std::filesystem::path& root);
// The bytes of a file of these bytes as PictureTree has them.
std::string PicturedBytes(ByteSpan bytes);

// Writes a file of exactly these bytes in place of any there is; its folder must exist.
void WriteNewFile(const std::filesystem::path& path, ByteSpan bytes);
inline void WriteNewFile(const std::filesystem::path& path, std::string_view bytes) {
    WriteNewFile(path, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// Entries of the same names inside a project and beside it, so that a name a replay
// reaches through a link would find something to change.
void WriteReplayEntries(const std::filesystem::path& folder);

// Log lines joined for a report.
std::string JoinedLines(const std::vector<std::u16string>& lines);

// The first difference between two trees, for a report: a path and what each side holds.
std::string FirstDifference(const TreeSnapshot& expected, const TreeSnapshot& found);

}  // namespace fuzz
