// Key-file repair: makes the key files in P/.own match the index files of the tree.
// Key files of 24 bytes are trusted as they are; others get a new GUID and the next
// number taken from their index file.
#include "recovery/KeyFileRepair.h"

#include <array>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "basics/MessageNumbers.h"
#include "platform/files.h"
#include "recovery/IndexKey.h"
#include "recovery/ProjectView.h"
#include "storage/ByteOrder.h"
#include "storage/File32.h"
#include "storage/UtilFile.h"

namespace recovery {

namespace msg = basics::msg;

using storage::EndsWithNoCase;
using storage::JoinPath;
using storage::kIndex5Suffix;
using storage::kKeySuffix;
using storage::kNativeSeparator;
using storage::NameList;
using storage::OwnerFolderOf;
using storage::XeFile32;

namespace {

constexpr std::uint64_t kEmptyIndexSize = 8;  // a header without entries
constexpr std::uint64_t kSmallestIndexWithEntry = 28;
constexpr std::uint64_t kLastNumberFromEnd = 12;  // the number of the last entry

RepairFailure CannotAccess(std::u16string path) {
    return {msg::kCannotAccess, std::move(path)};
}

// A key file is rewritten by writing its new content into a file of this suffix beside
// it, which then takes its place in one step: never is a key file half written.
constexpr char16_t kNewKeyFileSuffix[] = u".new";

// Gives the key file at `path` the content `bytes`, flushed before it counts.
bool ReplaceKeyFile(const std::u16string& path, const std::vector<std::uint8_t>& bytes) {
    const std::u16string fresh = path + kNewKeyFileSuffix;
    XeFile32 file;
    if (!file.Open(fresh, platform::kCreateExclusive)) {
        return false;
    }
    const bool written = file.Write(bytes.data(), bytes.size()) && file.Flush();
    file.Close();
    if (!written || !platform::ReplaceFile(fresh, path)) {
        platform::DeleteFile(fresh);
        return false;
    }
    return true;
}

// The key names, each with the names of its files in P/.own. The suffix ".k" matches
// without regard to case, as it did where the project was made; on a file system that
// tells case apart one key may thus have two files, "<key>.k" and "<key>.K".
using KeyFiles = std::map<std::u16string, std::vector<std::u16string>>;

// The key names of the files P/.own/*.k, and the new key files that an interrupted
// repair left behind (`leftovers`, their paths). A missing owner folder holds none.
std::optional<RepairFailure> CollectKeyNames(KeyFiles& keyNames, NameList& leftovers,
                                             const std::u16string& project,
                                             const FolderLister& list) {
    const std::u16string owner = OwnerFolderOf(project);
    NameList folders;
    NameList files;
    if (list(owner, folders, files) == Listing::Broken) {
        return CannotAccess(owner);
    }
    std::u16string newKeyFile(kKeySuffix);
    newKeyFile.append(kNewKeyFileSuffix);
    const std::size_t suffixLength = std::char_traits<char16_t>::length(kKeySuffix);
    for (std::u16string& name : files) {
        if (EndsWithNoCase(name, newKeyFile)) {
            leftovers.push_back(JoinPath(owner, name));
        } else if (EndsWithNoCase(name, kKeySuffix)) {
            keyNames[name.substr(0, name.size() - suffixLength)].push_back(std::move(name));
        }
    }
    return std::nullopt;
}

// Takes every key name that no index file has out of keyNames, handing each of its files
// to `remove`, which tells whether the file went.
std::optional<RepairFailure> RemoveOrphans(
    KeyFiles& keyNames, const KeySet& indexKeys, const std::u16string& project,
    const std::function<bool(const std::u16string&)>& remove) {
    const std::u16string owner = OwnerFolderOf(project);
    for (auto it = keyNames.begin(); it != keyNames.end();) {
        if (indexKeys.contains(it->first)) {
            ++it;
            continue;
        }
        for (const std::u16string& name : it->second) {
            const std::u16string path = JoinPath(owner, name);
            if (!remove(path)) {
                return CannotAccess(path);
            }
        }
        it = keyNames.erase(it);
    }
    return std::nullopt;
}

// The path of the existing key file of `key`: "<key>.k" itself when it is there, else
// the one that differs from it in the case of its suffix. Nothing when there is none.
std::optional<std::u16string> ExistingKeyFile(const KeyFiles& keyNames,
                                              const std::u16string& project,
                                              const std::u16string& key) {
    const auto found = keyNames.find(key);
    if (found == keyNames.end()) {
        return std::nullopt;
    }
    const std::u16string exact = KeyFilePathOf(project, key);
    const std::u16string owner = OwnerFolderOf(project);
    for (const std::u16string& name : found->second) {
        if (JoinPath(owner, name) == exact) {
            return exact;
        }
    }
    return JoinPath(owner, found->second.front());
}

// Whether every folder between P and indexPath is a folder of its own and not "..":
// a key such as $a$b$x$ from the folder "a$b" leads back through P/a, which may be a
// link out of the project, and $..$x$ from the file "..$x.vhpi" leads up out of it.
// `isFolder` tells a real folder, a symbolic link being none: the disk's or a view's.
bool StaysInsideProject(const std::u16string& project, const std::u16string& indexPath,
                        const std::function<bool(const std::u16string&)>& isFolder) {
    std::size_t name = project.size() + 1;
    for (std::size_t cut = indexPath.find(kNativeSeparator, name); cut != std::u16string::npos;
         name = cut + 1, cut = indexPath.find(kNativeSeparator, name)) {
        if (indexPath.compare(name, cut - name, u"..") == 0 ||
            !isFolder(indexPath.substr(0, cut))) {
            return false;
        }
    }
    return true;
}

bool IsFolderOnDisk(const std::u16string& path) {
    const std::optional<platform::EntryInfo> entry = platform::GetEntryInfo(path);
    return entry && entry->isFolder;
}

// Creates the key file of `key`, or opens the existing one at `existing`, and writes it
// unless it has 24 bytes.
std::optional<RepairFailure> RepairKeyFile(const std::u16string& project, const std::u16string& key,
                                           const std::optional<std::u16string>& existing) {
    const std::u16string path = existing.value_or(KeyFilePathOf(project, key));
    XeFile32 keyFile;
    if (!keyFile.Open(path, existing ? platform::kUpdateExclusive : platform::kCreateExclusive)) {
        return CannotAccess(path);
    }
    const std::uint64_t size = keyFile.GetSize();
    if (size == kKeyFileSize) {
        return std::nullopt;
    }
    // A size that cannot be read says nothing about the file: it is not rewritten blind.
    if (size == XeFile32::kFailed) {
        return CannotAccess(path);
    }
    const std::u16string indexPath = IndexFilePathOf(project, key);
    if (!StaysInsideProject(project, indexPath, IsFolderOnDisk)) {
        return CannotAccess(indexPath);
    }
    const NextNumber next = NextNumberFromIndex(indexPath);
    if (next.message != 0) {
        // A key file created just now stays behind empty; the next run rewrites it.
        return RepairFailure{next.message, indexPath};
    }
    const std::optional<Guid> guid = NewRandomGuid();
    if (!guid) {
        return CannotAccess(path);
    }
    // Success must mean a whole key file; extra bytes of a longer file stay as they are.
    const KeyFileBytes encoded = EncodeKeyFile(*guid, next.number);
    std::vector<std::uint8_t> bytes(encoded.begin(), encoded.end());
    if (size > kKeyFileSize) {
        bytes.resize(size);
        if (!storage::SeekTo(keyFile, kKeyFileSize) ||
            !storage::ReadExactly(keyFile, bytes.data() + kKeyFileSize, size - kKeyFileSize)) {
            return CannotAccess(path);
        }
    }
    // The key file is let go first: held, it could not be replaced.
    keyFile.Close();
    if (!ReplaceKeyFile(path, bytes)) {
        return CannotAccess(path);
    }
    return std::nullopt;
}

}  // namespace

std::optional<RepairFailure> CollectIndexKeys(KeySet& keys, const std::u16string& prefix,
                                              const std::u16string& project,
                                              const FolderLister& list) {
    const std::u16string folder = project + prefix;
    NameList folders;
    NameList files;
    if (list(folder, folders, files) != Listing::Whole) {
        return CannotAccess(folder);
    }
    for (const std::u16string& name : files) {
        if (EndsWithNoCase(name, kIndex5Suffix)) {
            keys.insert(IndexKeyOf(prefix, name));
        }
    }
    for (const std::u16string& name : folders) {
        if (name.starts_with(u'.')) {
            continue;
        }
        std::u16string below = prefix;
        below.push_back(kNativeSeparator);
        below.append(name);
        if (std::optional<RepairFailure> failure = CollectIndexKeys(keys, below, project, list)) {
            return failure;
        }
    }
    return std::nullopt;
}

NextNumber NextNumberFromIndex(const std::u16string& indexPath) {
    XeFile32 index;
    if (!index.Open(indexPath, platform::kReadExclusive)) {
        return {msg::kCannotAccess};
    }
    const std::uint64_t size = index.GetSize();
    if (size == XeFile32::kFailed) {
        return {msg::kCannotAccess};
    }
    if (size == kEmptyIndexSize) {
        return {0, 0};
    }
    if (size < kSmallestIndexWithEntry) {
        return {msg::kDamaged};
    }
    // The value is taken from the end whatever the size; a read that fails leaves it
    // unknown, and an unknown number must not reach a key file.
    std::array<std::uint8_t, 4> raw{};
    if (index.Seek(-static_cast<std::int64_t>(kLastNumberFromEnd), storage::kSeekFromEnd) !=
            size - kLastNumberFromEnd ||
        index.Read(raw.data(), raw.size()) != 4) {
        return {msg::kCannotAccess};
    }
    const auto last = storage::LoadLittleEndian<std::uint32_t>(raw.data());
    const std::uint32_t next = last + 1;
    // 0xFFFFFFFF is not a usable number: it starts again at 0.
    return {0, next == 0xFFFFFFFFu ? 0u : next};
}

std::optional<RepairFailure> CheckKeyFiles(const std::u16string& project, const ProjectView& view,
                                           KeyFilePlan& plan) {
    const FolderLister list = [&view](const std::u16string& folder, NameList& folders,
                                      NameList& files) {
        return view.List(folder, folders, files);
    };
    KeySet indexKeys;
    if (std::optional<RepairFailure> failure = CollectIndexKeys(indexKeys, u"", project, list)) {
        return failure;
    }
    KeyFiles keyNames;
    if (std::optional<RepairFailure> failure =
            CollectKeyNames(keyNames, plan.deleted, project, list)) {
        return failure;
    }
    RemoveOrphans(keyNames, indexKeys, project, [&plan](const std::u16string& path) {
        plan.deleted.push_back(path);
        return true;
    });
    for (const std::u16string& key : indexKeys) {
        const std::optional<std::u16string> existing = ExistingKeyFile(keyNames, project, key);
        const std::u16string path = existing.value_or(KeyFilePathOf(project, key));
        if (existing) {
            // The repair opens it for writing; a key file of 24 bytes is kept as it is.
            const std::u16string onDisk = view.Resolve(path).value_or(path);
            XeFile32 keyFile;
            if (!platform::CanReadAndWrite(onDisk) ||
                !keyFile.Open(onDisk, platform::kReadExclusive)) {
                return CannotAccess(path);
            }
            const std::uint64_t size = keyFile.GetSize();
            if (size == XeFile32::kFailed) {
                return CannotAccess(path);
            }
            if (size == kKeyFileSize) {
                continue;
            }
        }
        const std::u16string indexPath = IndexFilePathOf(project, key);
        const auto isFolderInView = [&view](const std::u16string& folder) {
            return view.Kind(folder) == storage::PathFolder;
        };
        if (!StaysInsideProject(project, indexPath, isFolderInView)) {
            return CannotAccess(indexPath);
        }
        const NextNumber next = NextNumberFromIndex(view.Resolve(indexPath).value_or(indexPath));
        if (next.message != 0) {
            return RepairFailure{next.message, indexPath};
        }
        (existing ? plan.rewritten : plan.created).push_back(path);
    }
    return std::nullopt;
}

std::optional<RepairFailure> RepairKeyFiles(const std::u16string& project) {
    KeySet indexKeys;
    if (std::optional<RepairFailure> failure = CollectIndexKeys(indexKeys, u"", project)) {
        return failure;
    }
    KeyFiles keyNames;
    NameList leftovers;
    if (std::optional<RepairFailure> failure =
            CollectKeyNames(keyNames, leftovers, project, ListWhole)) {
        return failure;
    }
    for (const std::u16string& leftover : leftovers) {
        if (!platform::DeleteFile(leftover)) {
            return CannotAccess(leftover);
        }
    }
    if (std::optional<RepairFailure> failure =
            RemoveOrphans(keyNames, indexKeys, project,
                          [](const std::u16string& path) { return platform::DeleteFile(path); })) {
        return failure;
    }
    for (const std::u16string& key : indexKeys) {
        if (std::optional<RepairFailure> failure =
                RepairKeyFile(project, key, ExistingKeyFile(keyNames, project, key))) {
            return failure;
        }
    }
    // The deletions and replacements count once the owner folder's entries are flushed.
    const std::u16string owner = OwnerFolderOf(project);
    if (storage::GetPathKind(owner) == storage::PathFolder && !platform::SyncFolder(owner)) {
        return CannotAccess(owner);
    }
    return std::nullopt;
}

}  // namespace recovery
