/*
 * Recreates the damaged sample in its temporary folder on construction and on Reset. It builds the
 * expected recovered tree in a throwaway folder, with key-file identifiers zeroed so that trees
 * can be compared.
 */
#include "support/damaged_project.h"

#include "tools/fixtures/DamagedProject.h"

namespace fs = std::filesystem;

DamagedProject::DamagedProject() {
    Reset();
}

std::u16string DamagedProject::P(std::string_view relative) const {
    // An empty relative path gives the project folder itself.
    return relative.empty() ? ToU16(Path()) : ToU16(Path() / relative);
}

void DamagedProject::Reset() const {
    // Removing first means nothing a test left behind mixes with the fresh sample.
    fs::remove_all(Path());
    fixtures::MakeDamagedProject(Path());
}

TreeSnapshot WithoutKeyIdentifiers(TreeSnapshot tree) {
    for (auto& [path, entry] : tree) {
        // Only .k files under .own that are exactly 24 bytes long are changed; their first 16
        // bytes become zero.
        if (path.starts_with(".own/") && path.ends_with(".k") && entry.bytes.size() == 24) {
            entry.bytes.replace(0, 16, 16, '\0');
        }
    }
    return tree;
}

TreeSnapshot RecoveredTree() {
    TempFolder folder;
    fixtures::MakeRecoveredProject(folder.Path() / "Damaged.mdpj");
    return WithoutKeyIdentifiers(SnapshotTree(folder.Path() / "Damaged.mdpj"));
}
