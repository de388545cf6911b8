// Key-file repair: makes the key files in P/.own match the index files of the tree.
// Key files of 24 bytes are trusted as they are; others get a new GUID and the next
// number taken from their index file.
#include "recovery/KeyFileRepair.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "basics/Failure.h"
#include "basics/MessageNumbers.h"
#include "recovery/IndexKey.h"
#include "storage/ByteOrder.h"
#include "storage/File.h"
#include "storage/UtilFile.h"

namespace recovery {

namespace msg = basics::msg;

using storage::EndsWithNoCase;
using storage::File;
using storage::FileSystem;
using storage::JoinPath;
using storage::kIndex5Suffix;
using storage::kKeySuffix;
using storage::kNativeSeparator;
using storage::NameList;
using storage::OwnerFolderOf;

namespace {

constexpr std::uint64_t kEmptyIndexSize = 8;  // a header without entries
constexpr std::uint64_t kSmallestIndexWithEntry = 28;
constexpr std::uint64_t kLastNumberFromEnd = 12;  // the number of the last entry

[[noreturn]] void CannotAccess(const FileSystem& files, const std::u16string& path) {
    throw basics::Failure(msg::kCannotAccess, {path}).CausedBy(files.LastError());
}

// A key file is rewritten by writing its new content into a file of this suffix beside
// it, which then takes its place in one step: never is a key file half written.
constexpr char16_t kNewKeyFileSuffix[] = u".new";

// Gives the key file at `path` the content `bytes`, flushed before it counts. A failure
// names the key file, not the new file beside it, which is the recovery's own.
void ReplaceKeyFile(FileSystem& files, const std::u16string& path,
                    const std::vector<std::uint8_t>& bytes) {
    const std::u16string fresh = path + kNewKeyFileSuffix;
    File file(files);
    if (!file.Open(fresh, platform::kCreateExclusive)) {
        CannotAccess(files, path);
    }
    const bool written = file.Write(bytes.data(), bytes.size()) && file.Flush();
    file.Close();
    if (!written || !files.ReplaceFile(fresh, path)) {
        storage::TidyAfterFailure(files, [&] { files.DeleteFile(fresh); });
        CannotAccess(files, path);
    }
}

// The key names, each with the names of its files in P/.own. The suffix ".k" matches
// without regard to case, as it did where the project was made; on a file system that
// tells case apart one key may thus have two files, "<key>.k" and "<key>.K".
using KeyFiles = std::map<std::u16string, std::vector<std::u16string>>;

// The key names of the files P/.own/*.k, and the new key files that an interrupted
// repair left behind (`leftovers`, their paths). A missing owner folder holds none.
void CollectKeyNames(FileSystem& files, KeyFiles& keyNames, NameList& leftovers,
                     const std::u16string& project) {
    const std::u16string owner = OwnerFolderOf(project);
    NameList folders;
    NameList names;
    if (files.List(owner, folders, names) == storage::Listing::Broken) {
        CannotAccess(files, owner);
    }
    std::sort(names.begin(), names.end());
    std::u16string newKeyFile(kKeySuffix);
    newKeyFile.append(kNewKeyFileSuffix);
    const std::size_t suffixLength = std::char_traits<char16_t>::length(kKeySuffix);
    for (std::u16string& name : names) {
        if (EndsWithNoCase(name, newKeyFile)) {
            leftovers.push_back(JoinPath(owner, name));
        } else if (EndsWithNoCase(name, kKeySuffix)) {
            keyNames[name.substr(0, name.size() - suffixLength)].push_back(std::move(name));
        }
    }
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
bool StaysInsideProject(FileSystem& files, const std::u16string& project,
                        const std::u16string& indexPath) {
    std::size_t name = project.size() + 1;
    for (std::size_t cut = indexPath.find(kNativeSeparator, name); cut != std::u16string::npos;
         name = cut + 1, cut = indexPath.find(kNativeSeparator, name)) {
        if (indexPath.compare(name, cut - name, u"..") == 0) {
            return false;
        }
        const std::optional<platform::EntryInfo> entry =
            files.GetEntryInfo(indexPath.substr(0, cut));
        if (!entry || !entry->isFolder) {
            return false;
        }
    }
    return true;
}

// Creates the key file of `key`, or opens the existing one at `existing`, and writes it
// unless it has 24 bytes. Tells whether it wrote it.
bool RepairKeyFile(FileSystem& files, const std::u16string& project, const std::u16string& key,
                   const std::optional<std::u16string>& existing) {
    const std::u16string path = existing.value_or(KeyFilePathOf(project, key));
    File keyFile(files);
    if (!keyFile.Open(path, existing ? platform::kUpdateExclusive : platform::kCreateExclusive)) {
        CannotAccess(files, path);
    }
    const std::uint64_t size = keyFile.GetSize();
    if (size == kKeyFileSize) {
        return false;
    }
    // A size that cannot be read says nothing about the file: it is not rewritten blind.
    if (size == File::kFailed) {
        CannotAccess(files, path);
    }
    const std::u16string indexPath = IndexFilePathOf(project, key);
    if (!StaysInsideProject(files, project, indexPath)) {
        CannotAccess(files, indexPath);
    }
    const NextNumber next = NextNumberFromIndex(files, indexPath);
    if (next.message != 0) {
        // A key file created just now stays behind empty; the next run rewrites it.
        throw basics::Failure(next.message, {indexPath}).CausedBy(files.LastError());
    }
    const std::optional<Guid> guid = NewRandomGuid();
    if (!guid) {
        CannotAccess(files, path);
    }
    // Success must mean a whole key file; extra bytes of a longer file stay as they are.
    const KeyFileBytes encoded = EncodeKeyFile(*guid, next.number);
    std::vector<std::uint8_t> bytes(encoded.begin(), encoded.end());
    if (size > kKeyFileSize) {
        bytes.resize(size);
        if (!storage::SeekTo(keyFile, kKeyFileSize) ||
            !storage::ReadExactly(keyFile, bytes.data() + kKeyFileSize, size - kKeyFileSize)) {
            CannotAccess(files, path);
        }
    }
    // The key file is let go first: held, it could not be replaced.
    keyFile.Close();
    ReplaceKeyFile(files, path, bytes);
    return true;
}

}  // namespace

void CollectIndexKeys(FileSystem& files, KeySet& keys, const std::u16string& prefix,
                      const std::u16string& project, const basics::ProgressShare& progress) {
    const std::u16string folder = project + prefix;
    NameList folders;
    NameList names;
    if (files.List(folder, folders, names) != storage::Listing::Whole) {
        CannotAccess(files, folder);
    }
    std::sort(folders.begin(), folders.end());
    for (const std::u16string& name : names) {
        if (EndsWithNoCase(name, kIndex5Suffix)) {
            keys.insert(IndexKeyOf(prefix, name));
        }
    }
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const std::u16string& name = folders[i];
        progress.Reach(i, folders.size());
        if (name.starts_with(u'.')) {
            continue;
        }
        std::u16string below = prefix;
        below.push_back(kNativeSeparator);
        below.append(name);
        CollectIndexKeys(files, keys, below, project, progress.Part(i, folders.size()));
    }
    progress.Complete();
}

NextNumber NextNumberFromIndex(FileSystem& files, const std::u16string& indexPath) {
    File index(files);
    if (!index.Open(indexPath, platform::kReadExclusive)) {
        return {msg::kCannotAccess};
    }
    const std::uint64_t size = index.GetSize();
    if (size == File::kFailed) {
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
    if (index.Seek(-static_cast<std::int64_t>(kLastNumberFromEnd), platform::SeekOrigin::End) !=
            size - kLastNumberFromEnd ||
        index.Read(raw.data(), raw.size()) != 4) {
        return {msg::kCannotAccess};
    }
    const auto last = storage::LoadLittleEndian<std::uint32_t>(raw.data());
    const std::uint32_t next = last + 1;
    // 0xFFFFFFFF is not a usable number: it starts again at 0.
    return {0, next == 0xFFFFFFFFu ? 0u : next};
}

void RepairKeyFiles(FileSystem& files, const std::u16string& project, basics::RunObserver& observer,
                    const basics::ProgressShare& progress) {
    // The walk takes the first half of the share, the key files the second.
    KeySet indexKeys;
    CollectIndexKeys(files, indexKeys, u"", project, progress.Part(0, 2));
    const basics::ProgressShare repairs = progress.Part(1, 2);
    KeyFiles keyNames;
    NameList leftovers;
    CollectKeyNames(files, keyNames, leftovers, project);
    auto remove = [&](const std::u16string& path) {
        if (!files.DeleteFile(path)) {
            CannotAccess(files, path);
        }
        basics::NoteChange(observer, msg::kCheckKeyDeleted, path);
    };
    for (const std::u16string& leftover : leftovers) {
        remove(leftover);
    }
    // Orphans: key files whose index file is gone.
    const std::u16string owner = OwnerFolderOf(project);
    for (auto it = keyNames.begin(); it != keyNames.end();) {
        if (indexKeys.contains(it->first)) {
            ++it;
            continue;
        }
        for (const std::u16string& name : it->second) {
            remove(JoinPath(owner, name));
        }
        it = keyNames.erase(it);
    }
    std::size_t done = 0;
    for (const std::u16string& key : indexKeys) {
        repairs.Reach(done++, indexKeys.size());
        const std::optional<std::u16string> existing = ExistingKeyFile(keyNames, project, key);
        if (RepairKeyFile(files, project, key, existing)) {
            basics::NoteChange(observer, existing ? msg::kCheckKeyRewritten : msg::kCheckKeyCreated,
                               existing.value_or(KeyFilePathOf(project, key)));
        }
    }
    // The deletions and replacements count once the owner folder's entries are flushed.
    if (files.Kind(owner) == storage::PathFolder && !files.SyncFolder(owner)) {
        CannotAccess(files, owner);
    }
    repairs.Complete();
}

}  // namespace recovery
