// Where storage raises its internal error (256). The source names and lines appear in the
// error reports that users quote to support, so they never change.
#pragma once

#include "basics/Failure.h"

namespace storage::site {

using basics::ErrorSite;

inline constexpr ErrorSite kFullPath{"UtilFile", 128};            // a path that cannot be formed
inline constexpr ErrorSite kProjectNameTooLong{"UtilFile", 145};  // no room for a new name
inline constexpr ErrorSite kNoFreeProjectName{"UtilFile", 159};   // every numbered name taken
inline constexpr ErrorSite kShortPathToDelete{"UtilFile", 644};   // a tree too near the root
inline constexpr ErrorSite kOpeningConstructor{"File32", 108};    // File(files, path) cannot open
// A check read back bytes its view no longer holds; no run does, so no user meets it.
inline constexpr ErrorSite kForgottenBytes{"DiskView", 1};

}  // namespace storage::site
