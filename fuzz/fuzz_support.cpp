/*
 * Implements the helpers the file-working targets share: Fail and Require report a broken rule and
 * abort, InstallRunTexts gives runs a message library, and ScratchArea keeps a template, a project
 * and an outside folder in one temporary folder. Tree pictures come from walking folders through
 * the platform layer, reading small files whole and giving large ones by size alone. ResetProject
 * compares the project's picture with the template's, grouped by top-level name, and recopies only
 * the groups that differ. RequireOutsideUnchanged compares everything else with the picture taken
 * when the area was made.
 */
#include "fuzz_support.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/native_text.h"
#include "shell/ResourceLibrary.h"
#include "storage/UtilFile.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

// Renders the entry at `path` for FirstDifference's report. A path absent from `tree` reads
// "nothing", so an added entry reports as "was nothing" and a removed one as "is nothing".
std::string Describe(const TreeSnapshot& tree, const std::string& path) {
    const auto entry = tree.find(path);
    if (entry == tree.end()) {
        return "nothing";
    }
    std::ostringstream out;
    out << entry->second;
    return out.str();
}

}  // namespace

void Fail(std::string_view what) {
    platform::WriteStandardError("broken rule: " + std::string(what) + "\n");
    std::abort();
}

// Numbers in this list get a plain "T<number>" text with no directives. The numbers added below
// get directives matching the arguments their messages take, for example 262 takes four unsigned
// values. Each line is the number, a tab and the text.
void InstallRunTexts() {
    std::string text;
    for (const unsigned number :
         {250, 251, 253, 254, 255, 257, 258, 259, 261, 270, 271, 272, 273, 274, 275, 276,
          277, 278, 279, 280, 300, 301, 302, 306, 307, 309, 320, 321, 322, 325, 326, 334}) {
        text += std::to_string(number) + "\tT" + std::to_string(number) + "\n";
    }
    text += "256\tT256 %hs(%d)\n260\tT260 %s\n262\tT262 %u.%u %u.%u\n281\tT281 %d\n";
    // The check's lines, which name a path and at times a count.
    text += "305\tT305 %s\n323\tT323 %s %u\n324\tT324 %u %u %u %u\n327\tT327 %s %u\n";
    for (const unsigned number : {328, 329, 330, 331, 332, 333, 335}) {
        text += std::to_string(number) + "\tT" + std::to_string(number) + " %s\n";
    }
    // The texts go through the same parser as any language library, so a malformed line here
    // aborts at once instead of leaving the runs without texts.
    std::string problem;
    std::optional<shell::ResourceLibrary> library = shell::ResourceLibrary::Parse(text, &problem);
    Require(library.has_value(), "the run texts form a library: " + problem);
    shell::InstallMessageLibrary(
        std::make_shared<const shell::ResourceLibrary>(std::move(*library)));
}

// /dev/shm is used only when it is a real folder, not a link, and this process can read and write
// it; otherwise the system's temporary directory is used.
fs::path TemporaryBase() {
    const std::optional<platform::EntryInfo> shm = platform::GetEntryInfo(u"/dev/shm");
    if (shm && shm->isFolder && !shm->isLink && platform::CanReadAndWrite(u"/dev/shm")) {
        return "/dev/shm";
    }
    return fs::temp_directory_path();
}

ScratchArea::ScratchArea(std::string_view projectName, const Builder& project,
                         const Builder& outside)
    : temp_(TemporaryBase(), kFolderPrefix), projectName_(projectName) {
    // Both folders must exist before the builders run, because each builder is handed its folder.
    Require(platform::CreateFolder(ToU16(Template())) && platform::CreateFolder(ToU16(Outside())),
            "the scratch folders can be made");
    project(Template());
    outside(Outside());
    // The template is pictured before ResetProject makes the first project from it. The outside
    // picture comes last because OutsideTree records the project's name among the top-level
    // entries, so the project must already exist.
    templateTree_ = PictureTree(Template());
    ResetProject();
    outsideTree_ = OutsideTree();
}

namespace {

// A replay may leave a sparse file of up to 2 GiB behind; such a file is not read.
constexpr std::uint32_t kLargestRead = 1u << 16;

// Takes the place of a large file's contents, so two large files of equal size picture alike. For
// example, a 70000-byte file pictures as "(a file of 70000 bytes)".
std::string SizeText(std::uint64_t size) {
    return "(a file of " + std::to_string(size) + " bytes)";
}

// Opens with shared read access and reads the whole file in one call when its size is at most
// kLargestRead. A zero-size file skips ReadFile and pictures as an empty string.
std::string ReadPicturedFile(const std::u16string& path) {
    const platform::Handle file = platform::OpenFile(path, platform::kReadShared);
    Require(file != platform::kInvalidHandle, "a scratch file can be opened");
    const std::uint32_t size = platform::GetFileSize(file);
    std::string bytes;
    if (size > kLargestRead) {
        bytes = SizeText(size);
    } else {
        bytes.resize(size);
        std::uint32_t done = 0;
        Require(size == 0 || (platform::ReadFile(file, bytes.data(), size, done) && done == size),
                "a scratch file can be read");
    }
    Require(platform::CloseFile(file), "a scratch file can be closed");
    return bytes;
}

// Walks `folder` depth first and keys each entry by its path relative to the root, joined with
// '/'. Links are recorded by kind alone and never followed, so the walk stays inside the tree. The
// Failed check after the loop turns a listing that stopped early into an abort instead of a
// partial picture.
void Picture(TreeSnapshot& tree, const std::u16string& folder, const std::string& prefix) {
    platform::FolderSearch search;
    Require(search.Start(folder + u"/*"), "a scratch folder can be listed");
    platform::FolderEntry found;
    while (search.Next(found)) {
        if (found.name == u"." || found.name == u"..") {
            continue;
        }
        const std::u16string path = folder + u"/" + found.name;
        std::string native;
        Require(platform::ToNative(found.name, native), "a scratch entry's name converts");
        const std::string relative = prefix + native;
        const std::optional<platform::EntryInfo> info = platform::GetEntryInfo(path);
        Require(info.has_value(), "a scratch entry can be examined");
        TreeEntry& entry = tree[relative];
        if (info->isLink) {
            entry.kind = TreeEntry::Kind::Link;
        } else if (info->isFolder) {
            entry.kind = TreeEntry::Kind::Folder;
            Picture(tree, path, relative + "/");
        } else {
            entry.kind = TreeEntry::Kind::File;
            entry.bytes = ReadPicturedFile(path);
        }
    }
    Require(!search.Failed(), "a scratch folder is listed whole");
}

}  // namespace

// Applies the same size rule as ReadPicturedFile, so expected bytes compare equal to the picture
// of a file holding them.
std::string PicturedBytes(ByteSpan bytes) {
    return bytes.size() > kLargestRead ? SizeText(bytes.size())
                                       : std::string(bytes.begin(), bytes.end());
}

TreeSnapshot PictureTree(const fs::path& root) {
    TreeSnapshot tree;
    Picture(tree, ToU16(root), "");
    return tree;
}

namespace {

// The entries of a tree picture by their first name: the entry of that name and all
// below it.
std::map<std::string, TreeSnapshot> ByFirstName(const TreeSnapshot& tree) {
    // A path with no '/' is its own group: "a.txt" goes to "a.txt", and "sub/c.txt" goes to "sub".
    // Entries keep their full paths, so comparing two groups compares whole subtrees.
    std::map<std::string, TreeSnapshot> groups;
    for (const auto& [path, entry] : tree) {
        groups[path.substr(0, path.find('/'))].emplace(path, entry);
    }
    return groups;
}

}  // namespace

// Only the entries of the project that differ from the template's are put back: an
// input changes a few of them, and copying the whole tree would cost most of its time.
void ScratchArea::ResetProject() const {
    const std::u16string project = P();
    // On the first call, or when the project path is not a folder, the whole template is copied.
    if (storage::GetPathKind(project) != storage::PathFolder) {
        Require(storage::CopyFolderTree(ToU16(Template()), project),
                "the scratch project can be copied from its template");
        return;
    }
    const std::map<std::string, TreeSnapshot> found = ByFirstName(PictureTree(Project()));
    const std::map<std::string, TreeSnapshot> wanted = ByFirstName(templateTree_);
    std::set<std::string> names;
    // Takes the union of names so that entries a run added, which the template lacks, are removed
    // too.
    for (const auto* groups : {&found, &wanted}) {
        for (const auto& [name, entries] : *groups) {
            names.insert(name);
        }
    }
    for (const std::string& name : names) {
        const auto now = found.find(name);
        const auto then = wanted.find(name);
        if (now != found.end() && then != wanted.end() && now->second == then->second) {
            continue;
        }
        // A differing group is deleted whole before anything is copied. For example, a change to
        // sub/c.txt deletes and recopies all of "sub" and leaves "a.txt" alone.
        const std::u16string entry = ToU16(Project() / name);
        const storage::PathKind kind = storage::GetPathKind(entry);
        Require(kind == storage::PathMissing ||
                    (kind == storage::PathFolder ? storage::DeleteFolderTree(entry)
                                                 : platform::DeleteFile(entry)),
                "a changed entry of the scratch project can be removed");
        if (then == wanted.end()) {
            continue;
        }
        const std::u16string source = ToU16(Template() / name);
        // The group is keyed by its top entry's own path, so `at(name)` finds that entry's kind.
        Require(then->second.at(name).kind == TreeEntry::Kind::Folder
                    ? storage::CopyFolderTree(source, entry)
                    : platform::CopyFile(source, entry, true),
                "a changed entry of the scratch project can be copied from its template");
    }
}

void ScratchArea::RequireOutsideUnchanged() const {
    const TreeSnapshot now = OutsideTree();
    if (now != outsideTree_) {
        Fail("an entry outside the project changed: " + FirstDifference(outsideTree_, now));
    }
}

// The entries of the temporary folder by name, and the trees of those the area made;
// the project is left out without being walked.
TreeSnapshot ScratchArea::OutsideTree() const {
    storage::NameList folders;
    storage::NameList files;
    Require(storage::ListFolder(folders, files, temp_.U16("*")), "the scratch folder lists");
    TreeSnapshot tree;
    for (const auto& [names, kind] :
         {std::pair{&folders, TreeEntry::Kind::Folder}, std::pair{&files, TreeEntry::Kind::File}}) {
        for (const std::u16string& name : *names) {
            tree[fs::path(name).string()].kind = kind;
        }
    }
    for (const char* folder : {"outside", "template"}) {
        for (auto& [path, entry] : SnapshotTree(temp_.Path() / folder)) {
            tree[std::string(folder) + "/" + path] = std::move(entry);
        }
    }
    return tree;
}

void WriteNewFile(const fs::path& path, ByteSpan bytes) {
    const std::u16string file = ToU16(path);
    // Any existing file is deleted first because the open below uses exclusive creation, which
    // fails when the path already exists.
    Require(storage::GetPathKind(file) == storage::PathMissing || platform::DeleteFile(file),
            "a scratch file can be replaced");
    const platform::Handle handle = platform::OpenFile(file, platform::kCreateExclusive);
    Require(handle != platform::kInvalidHandle, "a scratch file can be made");
    std::uint32_t done = 0;
    // An empty span makes no write call. Otherwise the write must report every byte as written.
    const bool written =
        bytes.empty() || (platform::WriteFile(handle, bytes.data(),
                                              static_cast<std::uint32_t>(bytes.size()), done) &&
                          done == bytes.size());
    Require(platform::CloseFile(handle) && written, "a scratch file can be written");
}

// Merge-walks the two sorted maps and reports the smallest path that is on one side only, or on
// both sides with different entries. For example, expected {a, b} against found {a, c} reports "b
// was <b's entry>, is nothing".
std::string FirstDifference(const TreeSnapshot& expected, const TreeSnapshot& found) {
    auto e = expected.begin();
    auto f = found.begin();
    while (e != expected.end() || f != found.end()) {
        std::string path;
        if (f == found.end() || (e != expected.end() && e->first < f->first)) {
            path = e->first;
        } else if (e == expected.end() || f->first < e->first) {
            path = f->first;
        } else if (e->second != f->second) {
            path = e->first;
        } else {
            ++e;
            ++f;
            continue;
        }
        return path + " was " + Describe(expected, path) + ", is " + Describe(found, path);
    }
    return "none";
}

// Writes each name next to its ".old" counterpart, in files and in folders, plus an empty nested
// folder d/e.
void WriteReplayEntries(const fs::path& folder) {
    WriteBytes(folder / "a.txt", "a");
    WriteBytes(folder / "a.txt.old", "a old");
    WriteBytes(folder / "b.bin", std::string(200, 'b'));
    WriteBytes(folder / "sub" / "c.txt", "c");
    WriteBytes(folder / "sub" / "c.txt.old", "c old");
    WriteBytes(folder / "sub.old" / "o.txt", "o");
    WriteBytes(folder / "d.old" / "x", "x");
    fs::create_directories(folder / "d" / "e");
}

std::string JoinedLines(const std::vector<std::u16string>& lines) {
    std::string text;
    for (const std::u16string& line : lines) {
        // The separator is added only once text is non-empty, so lines that convert to empty text
        // at the start add nothing.
        text += (text.empty() ? "" : " | ") + platform::ToUtf8(line);
    }
    return text;
}

}  // namespace fuzz
