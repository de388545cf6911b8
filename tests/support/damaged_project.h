// Whole projects for the recovery run's tests: the damaged sample in a temporary folder,
// and what a recovery of it must give.
#pragma once

#include <filesystem>
#include <string>

#include "support/temp_folder.h"
#include "support/tree_snapshot.h"

class DamagedProject {
  public:
    DamagedProject();

    std::filesystem::path Path() const { return temp_.Path() / "Damaged.mdpj"; }
    std::u16string P(std::string_view relative = {}) const;
    // Writes the damaged project anew (after removing what is there).
    void Reset() const;
    const TempFolder& Temp() const { return temp_; }

  private:
    TempFolder temp_;
};

// The tree that a recovery of the damaged project must leave, with the identifiers of
// the key files (bytes 0 to 15) set to zero.
TreeSnapshot RecoveredTree();
// The tree of a project with the identifiers of its key files set to zero.
TreeSnapshot WithoutKeyIdentifiers(TreeSnapshot tree);
