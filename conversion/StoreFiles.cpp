/*
 * Tells record tables apart by name, swaps a path's 5-character extension, and gathers table and
 * index paths from a folder tree into the caller's StoreFiles, appending to it and never clearing
 * it.
 */
#include "conversion/StoreFiles.h"

#include "basics/FormatString.h"

namespace conversion {

using basics::FormatString;
using storage::EndsWithNoCase;
using storage::JoinPath;
using storage::kIndexSuffix;
using storage::kTableSuffix;
using storage::NameList;

bool IsRecordTable(std::u16string_view path) {
    // Built once, on the first call; the match is case-insensitive and on the path's end only, so
    // 14 or 25 before the suffix match too.
    static const std::u16string kRecordTable4 = FormatString(u"%d%s", 4, kTableSuffix);
    static const std::u16string kRecordTable5 = FormatString(u"%d%s", 5, kTableSuffix);
    return EndsWithNoCase(path, kRecordTable4) || EndsWithNoCase(path, kRecordTable5);
}

std::u16string WithSuffix(std::u16string_view path, std::u16string_view suffix) {
    constexpr std::size_t kExtensionLength = 5;
    // Drops the last 5 code units whatever they are: "d/0.vhtb" (8 units) keeps "d/0"; a path
    // shorter than 5 units gives the suffix alone.
    const std::size_t stem = path.size() < kExtensionLength ? 0 : path.size() - kExtensionLength;
    std::u16string result(path.substr(0, stem));
    result += suffix;
    return result;
}

std::u16string CollectStoreFiles(storage::FileSystem& fileSystem, const std::u16string& folder,
                                 StoreFiles& files) {
    NameList folders;
    NameList names;
    if (!fileSystem.ListFolder(folders, names, JoinPath(folder, u"*"))) {
        return folder;
    }
    // Names ending in neither suffix are skipped; a folder's own files are appended before any
    // subfolder is entered.
    for (const std::u16string& name : names) {
        if (EndsWithNoCase(name, kTableSuffix)) {
            files.tables.push_back(JoinPath(folder, name));
        } else if (EndsWithNoCase(name, kIndexSuffix)) {
            files.indexes.push_back(JoinPath(folder, name));
        }
    }
    for (const std::u16string& name : folders) {
        std::u16string broken = CollectStoreFiles(fileSystem, JoinPath(folder, name), files);
        // The first folder that cannot be listed ends the walk, and the paths appended before it
        // stay in files.
        if (!broken.empty()) {
            return broken;
        }
    }
    return {};
}

}  // namespace conversion
