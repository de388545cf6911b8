/*
 * Lists the journal files in the project's journal folder that match the journal mask, and returns
 * their full paths in replay order. When the replay mark shows a journal whose replay was under
 * way, that journal is moved to the front and the rest keep their listed order.
 */
#include "recovery/JournalFiles.h"

#include <algorithm>
#include <variant>

#include "recovery/ReplayProgress.h"
#include "storage/ProjectLayout.h"

namespace recovery {

using storage::JoinPath;
using storage::kJournalFolder;
using storage::kJournalMask;
using storage::NameList;

std::optional<NameList> ListJournalFiles(storage::FileSystem& files,
                                         const std::u16string& project) {
    const std::u16string folder = JoinPath(project, kJournalFolder);
    NameList folders;
    NameList names;
    // Any folders that match the mask are ignored; only file names are used.
    if (!files.ListFolder(folders, names, JoinPath(folder, kJournalMask))) {
        return std::nullopt;
    }
    // A mark that is absent or cannot be read leaves the listed order as it is.
    const auto mark = ReadReplayMark(files, project);
    if (const ReplayMark* underWay = std::get_if<ReplayMark>(&mark)) {
        // stable_partition keeps the relative order within both groups.
        std::stable_partition(names.begin(), names.end(), [&](const std::u16string& name) {
            return name == underWay->journal.name;
        });
    }
    NameList journals;
    for (const std::u16string& name : names) {
        journals.push_back(JoinPath(folder, name));
    }
    return journals;
}

}  // namespace recovery
