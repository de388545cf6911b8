// The one lock that keeps other programs out of a project: its owner folder P/.own,
// held open without sharing. While any program holds it, no run can take it.
#pragma once

#include <string>
#include <string_view>

#include "storage/File.h"

namespace storage {

// P/.own.
std::u16string OwnerFolderOf(std::u16string_view project);

class OwnerLock {
  public:
    explicit OwnerLock(FileSystem& files = TheDisk()) : folder_(files) {}

    // Takes the lock of the project; false when its owner folder cannot be opened
    // (missing, or held by another program).
    bool Take(const std::u16string& project);
    // Lets go; the destructor does the same.
    void Release() { folder_.Close(); }
    bool IsHeld() const { return folder_.IsOpen(); }

  private:
    File folder_;
};

}  // namespace storage
