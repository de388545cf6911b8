// The project as a recovery would leave it, seen without changing it: the real tree,
// with the removals and moves that a replay and a purge would make laid over it.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "storage/UtilFile.h"

namespace recovery {

// How a folder's listing ended.
enum class Listing { Whole, Missing, Broken };

class ProjectView {
  public:
    // Where the entry that the view shows at `path` stands on the disk now; nothing when
    // the view has removed it.
    std::optional<std::u16string> Resolve(const std::u16string& path) const;
    // The kind of entry the view shows at `path`; links are files, as on the disk.
    storage::PathKind Kind(const std::u16string& path) const;
    // Lists a folder as the view shows it.
    Listing List(const std::u16string& folder, storage::NameList& folders,
                 storage::NameList& files) const;

    void Remove(const std::u16string& path);
    // The entry at `from` takes the place of whatever stands at `to`.
    void Move(const std::u16string& from, const std::u16string& to);

  private:
    // Drops what the overlay says of the entries below `path`.
    void Forget(const std::u16string& path);

    // A path the view changed: removed (nothing), or showing the disk's entry at a path.
    std::map<std::u16string, std::optional<std::u16string>> overlay_;
};

// Lists one folder of the disk; a symbolic link is not opened as a folder. Unlike
// ListFolder this tells a missing folder apart from an empty one.
Listing ListWhole(const std::u16string& folder, storage::NameList& folders,
                  storage::NameList& files);

}  // namespace recovery
