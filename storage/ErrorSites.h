// Where storage raises its internal error (256). The source names and lines appear in the
// error reports that users quote to support, so they never change.
#pragma once

#include "basics/Failure.h"

namespace storage::site {

using basics::ErrorSite;

inline constexpr ErrorSite kFullPath{"UtilFile", 128};            // a path that cannot be formed
inline constexpr ErrorSite kProjectNameTooLong{"UtilFile", 145};  // no room for a new name
inline constexpr ErrorSite kNoFreeProjectName{"UtilFile", 159};   // every numbered name taken
inline constexpr ErrorSite kNoTempFolder{"UtilFile", 217};        // no temporary folder set
inline constexpr ErrorSite kShortPathToDelete{"UtilFile", 644};   // a tree too near the root
inline constexpr ErrorSite kOpeningConstructor{"File32", 108};    // XeFile32(path) cannot open
inline constexpr ErrorSite kSeekOrigin{"CRCFileTmpl", 134};       // an unknown seek origin

}  // namespace storage::site
