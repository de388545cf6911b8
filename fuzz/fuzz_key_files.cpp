// The key-file repair on a scratch project whose index file and key file hold any bytes,
// in one of several layouts: an index file whose key leads back elsewhere (through a link
// out of the project, up out of it, into a folder that is not there, or to another suffix
// case), one in a folder the repair skips, orphans and new key files left by an
// interrupted repair, and a sound pair beside them. The outcome is worked out beside it:
// either the failure with its message and index file, or every key file of the right
// name, a written one holding a fresh key and the next number of its index file. The
// repair changes nothing but the owner folder, and nothing outside the project.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "basics/MessageNumbers.h"
#include "fuzz_inputs.h"
#include "fuzz_support.h"
#include "platform/files.h"
#include "recovery/IndexKey.h"
#include "recovery/KeyFileRepair.h"
#include "storage/UtilFile.h"
#include "support/log_recorder.h"

namespace {

// The message and the path of a failure of the repair.
struct RepairFailure {
    unsigned message = 0;
    std::u16string path;
};

// Repairs the key files; the failure that stopped it, if any.
std::optional<RepairFailure> Repair(const std::u16string& project) {
    LogRecorder log;
    try {
        recovery::RepairKeyFiles(storage::TheDisk(), project, log);
    } catch (const basics::Failure& failure) {
        return RepairFailure{failure.Message(), failure.Paths().front()};
    }
    return std::nullopt;
}

namespace fs = std::filesystem;

using fuzz::Bytes;
using fuzz::ByteSpan;
using fuzz::Require;
using recovery::NextNumber;

// The index file of the input, by the layout's low three bits: its path in the project,
// its index key ("" when the repair does not look in its folder), and the path its key
// leads back to, which is that of another file or of none where it differs.
struct IndexLayout {
    const char* path;
    const char* key;
    const char* wayBack;
};

constexpr IndexLayout kIndexLayouts[8] = {
    {"0.vhpi", "$0$", "0.vhpi"},
    {"7.VHPI", "$7$", "7.vhpi"},
    {"sub/deep/7.vhpi", "$sub$deep$7$", "sub/deep/7.vhpi"},
    {"a$b.vhpi", "$a$b$", "a/b.vhpi"},  // "a" is a link out of the project
    {"sub/x$y.vhpi", "$sub$x$y$", "sub/x/y.vhpi"},
    {".hidden/1.vhpi", "", ""},
    {"sub/.vhpi", "$sub$$", "sub/.vhpi"},
    {"..$outside$b.vhpi", "$..$outside$b$", "../outside/b.vhpi"},
};

// The other bits of the layout.
constexpr std::uint8_t kKeyFilePresent = 1 << 3;
constexpr std::uint8_t kUpperCaseSuffix = 1 << 4;  // the key file is "<key>.K"
constexpr std::uint8_t kOrphan = 1 << 5;           // "$gone$.k" of no index file
constexpr std::uint8_t kLeftoverNewFile = 1 << 6;  // "<key>.k.new" of an interrupted repair
constexpr std::uint8_t kSoundPair = 1 << 7;        // sub/2.vhpi with a key file of 24 bytes

// An index of one entry whose number is 0x11223344, and a key file for it.
const std::string kSoundIndex =
    std::string(8, '\0') + std::string(8, 'e') + "\x44\x33\x22\x11" + std::string(8, '\0');
const std::string kSoundKeyFile = "a key file of 24 bytes..";

void WriteProject(const fs::path& project) {
    WriteBytes(project / "0.vhpt", "marker");
    fs::create_directories(project / ".own");
    fs::create_directories(project / "sub" / "deep");
    fs::create_directories(project / ".hidden");
    fs::create_directory_symlink(project.parent_path() / "outside", project / "a");
}

void WriteOutside(const fs::path& outside) {
    WriteBytes(outside / "b.vhpi", std::string(28, '\x01'));
    WriteBytes(outside / "$a$b$.k", std::string(5, 'k'));
}

const fuzz::ScratchArea& Area() {
    static const fuzz::ScratchArea area("p.mdpj", WriteProject, WriteOutside);
    return area;
}

std::uint32_t LoadUInt32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= std::uint32_t{static_cast<std::uint8_t>(bytes[at + i])} << (8 * i);
    }
    return value;
}

// The next number of an index file of these bytes, worked out in memory.
NextNumber ExpectedNextNumber(const std::string& index) {
    if (index.size() == 8) {
        return {0, 0};
    }
    if (index.size() < 28) {
        return {basics::msg::kDamaged, 0};
    }
    const std::uint32_t next = LoadUInt32(index, index.size() - 12) + 1;
    return {0, next == 0xFFFFFFFFu ? 0u : next};
}

// The files of the owner folder by name.
TreeSnapshot OwnerFiles(const fs::path& project) {
    return SnapshotTree(project / ".own");
}

// The project without its owner folder, which is all the repair may change.
TreeSnapshot AllButOwner(const fs::path& project) {
    TreeSnapshot tree = SnapshotTree(project);
    std::erase_if(tree, [](const auto& entry) {
        return entry.first == ".own" || entry.first.starts_with(".own/");
    });
    return tree;
}

// Whether `written` is a key file that the repair wrote over `before`: a version-4 GUID,
// a 32-bit 0 and `next`, then the bytes of `before` past the first 24 as they were.
bool IsRewritten(const std::string& written, const std::string& before, std::uint32_t next) {
    if (written.size() != std::max(before.size(), recovery::kKeyFileSize)) {
        return false;
    }
    const bool guid = (static_cast<std::uint8_t>(written[7]) >> 4) == 4 &&
                      (static_cast<std::uint8_t>(written[8]) & 0xC0) == 0x80;
    const bool tail = before.size() <= recovery::kKeyFileSize ||
                      written.compare(recovery::kKeyFileSize, std::string::npos, before,
                                      recovery::kKeyFileSize) == 0;
    return guid && LoadUInt32(written, 16) == 0 && LoadUInt32(written, 20) == next && tail;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::ScratchArea& area = Area();
    const fuzz::KeyFilesInput input = fuzz::DecodeKeyFilesInput({data, size});
    const IndexLayout& layout = kIndexLayouts[input.layout & 7];
    const std::string key(layout.key);
    const std::string keyBytes(input.keyFile.begin(), input.keyFile.end());
    const std::string indexBytes(input.indexFile.begin(), input.indexFile.end());
    const bool keyPresent = (input.layout & kKeyFilePresent) != 0;
    const std::string keyName = key + (input.layout & kUpperCaseSuffix ? ".K" : ".k");
    // The key file the repair keeps or makes: a new one always has the lower-case suffix.
    const std::string keyFileName = keyPresent ? keyName : key + ".k";
    const std::string hiddenKeyName = "$.hidden$1$.k";

    const fs::path project = area.Project();
    const fs::path owner = project / ".own";
    fuzz::WriteNewFile(project / layout.path, input.indexFile);
    if (keyPresent) {
        fuzz::WriteNewFile(owner / (key.empty() ? hiddenKeyName : keyName), input.keyFile);
    }
    if (input.layout & kOrphan) {
        fuzz::WriteNewFile(owner / "$gone$.k", kSoundKeyFile);
    }
    if (input.layout & kLeftoverNewFile) {
        fuzz::WriteNewFile(owner / ((key.empty() ? hiddenKeyName : keyName) + ".new"), "half");
    }
    if (input.layout & kSoundPair) {
        fuzz::WriteNewFile(project / "sub" / "2.vhpi", kSoundIndex);
        fuzz::WriteNewFile(owner / "$sub$2$.k", kSoundKeyFile);
    }
    const TreeSnapshot unchanged = AllButOwner(project);

    // What the repair must come to.
    const std::u16string wayBack = ToU16(project / layout.wayBack);
    std::optional<RepairFailure> expectedFailure;
    NextNumber next;
    const bool rewrite = !key.empty() && !(keyPresent && keyBytes.size() == recovery::kKeyFileSize);
    if (rewrite) {
        if (layout.wayBack != std::string_view(layout.path)) {
            expectedFailure = RepairFailure{basics::msg::kCannotAccess, wayBack};
        } else {
            next = ExpectedNextNumber(indexBytes);
            const NextNumber read = recovery::NextNumberFromIndex(storage::TheDisk(), wayBack);
            Require(read.message == next.message && read.number == next.number,
                    "the next number is taken from 12 bytes before the index file's end");
            if (next.message != 0) {
                expectedFailure = RepairFailure{next.message, wayBack};
            }
        }
    }

    const std::optional<RepairFailure> failure = Repair(area.P());
    const TreeSnapshot keyFiles = OwnerFiles(project);
    if (expectedFailure) {
        Require(failure.has_value(), "a key file that cannot be written fails the repair");
        Require(failure->message == expectedFailure->message && failure->path == wayBack,
                "the failure names the index file with its message");
        // Only the key file created for the failing index may stand empty.
        Require(keyFiles.contains(keyFileName) &&
                    keyFiles.at(keyFileName).bytes == (keyPresent ? keyBytes : ""),
                "the failing key file is left as it was, or empty when new");
    } else {
        Require(!failure.has_value(), "a repair that can write every key file succeeds");
        std::set<std::string> expectedNames;
        if (!key.empty()) {
            expectedNames.insert(keyFileName);
        }
        if (input.layout & kSoundPair) {
            expectedNames.insert("$sub$2$.k");
        }
        std::set<std::string> names;
        for (const auto& [name, entry] : keyFiles) {
            names.insert(name);
        }
        Require(names == expectedNames, "one key file for each index file, and no other");
        if (!key.empty()) {
            const std::string& written = keyFiles.at(keyFileName).bytes;
            Require(rewrite ? IsRewritten(written, keyPresent ? keyBytes : "", next.number)
                            : written == keyBytes,
                    "a key file of 24 bytes is kept, any other gets a new key and number");
        }
        if (input.layout & kSoundPair) {
            Require(keyFiles.at("$sub$2$.k").bytes == kSoundKeyFile, "a sound key file is kept");
        }
    }
    const TreeSnapshot after = AllButOwner(project);
    if (after != unchanged) {
        fuzz::Fail("the repair changed the project outside its owner folder: " +
                   fuzz::FirstDifference(unchanged, after));
    }
    area.RequireOutsideUnchanged();
    // The rest of the project was seen unchanged: the owner folder and the files of this
    // input are all there is to put back.
    Require(storage::DeleteFolderTree(ToU16(owner)) && platform::CreateFolder(ToU16(owner)) &&
                platform::DeleteFile(ToU16(project / layout.path)) &&
                (!(input.layout & kSoundPair) ||
                 platform::DeleteFile(ToU16(project / "sub" / "2.vhpi"))),
            "the project can be put back");
    return 0;
}
