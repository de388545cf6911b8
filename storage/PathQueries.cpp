// What a path names on disk, the current folder, and a free name for a new project.
#include <cerrno>
#include <optional>

#include "basics/FormatString.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "storage/ErrorSites.h"
#include "storage/FileSystem.h"
#include "storage/PathQueries.h"

namespace storage {

using basics::FormatString;
using basics::RaiseInternalError;

namespace {

constexpr std::u16string_view kProjectSuffix = u".mdpj";
// Names tried for a new project: the plain one and the numbered ones below this count.
constexpr int kProjectNameTries = 10000;

}  // namespace

PathKind GetPathKind(const std::u16string& path) {
    return TheDisk().Kind(path);
}

std::u16string GetFullPath(std::u16string_view path) {
    // An absolute path does not need the current folder, which may be gone.
    std::u16string currentFolder;
    if (!IsAbsolutePath(path, kNativeStyle)) {
        std::optional<std::u16string> current = platform::GetCurrentFolder();
        if (!current) {
            RaiseInternalError(site::kFullPath);
        }
        currentFolder = std::move(*current);
    }
    return GetFullPath(path, kNativeStyle, currentFolder);
}

std::u16string GetCurrentFolder() {
    std::optional<std::u16string> folder = platform::GetCurrentFolder();
    // A folder at or over the path limit could not be used to build any path.
    if (!folder || folder->size() >= kNativeMaxPath) {
        return {};
    }
    return std::move(*folder);
}

std::u16string MakeUniqueProjectFileName(std::u16string_view base) {
    // The caller gets base as given; the existence test uses the absolute form, so a
    // relative base is resolved once and not against a folder that changes meanwhile.
    const std::u16string full = GetFullPath(base);
    std::u16string result = std::u16string(base) + std::u16string(kProjectSuffix);
    std::u16string candidate = full + std::u16string(kProjectSuffix);
    for (int i = 0;; ++i) {
        if (candidate.size() >= kNativeMaxPath) {
            RaiseInternalError(site::kProjectNameTooLong);
        }
        // Anything under the name, or a name that cannot be examined, makes it taken.
        if (GetPathKind(candidate) == PathMissing) {
            return result;
        }
        result = FormatString(u"%s_%x%s", base, i, kProjectSuffix);
        candidate = FormatString(u"%s_%x%s", full, i, kProjectSuffix);
        if (i + 1 >= kProjectNameTries) {
            RaiseInternalError(site::kNoFreeProjectName);
        }
    }
}

}  // namespace storage
