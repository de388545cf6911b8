#include "recovery/ProjectEntry.h"

#include <string>
#include <vector>

#include "platform/native_text.h"

namespace recovery {

using storage::JoinPath;
using storage::PathFolder;
using storage::PathKind;
using storage::PathMissing;
using storage::PathUnknown;

namespace {

constexpr char16_t kStoredSeparator = u'\\';

bool IsSeparator(char16_t c) {
    return c == kStoredSeparator || c == u'/';
}

// The names of a stored name after its leading separator, empty ones included.
std::vector<std::u16string_view> SplitNames(std::u16string_view storedName) {
    std::vector<std::u16string_view> names;
    std::size_t begin = 1;
    for (std::size_t i = 1; i <= storedName.size(); ++i) {
        if (i == storedName.size() || IsSeparator(storedName[i])) {
            names.push_back(storedName.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    return names;
}

bool IsPlainName(std::u16string_view name) {
    return !name.empty() && name != u"." && name != u".." &&
           name.find(u':') == std::u16string_view::npos;
}

}  // namespace

bool IsNameInsideProject(std::u16string_view storedName) {
    if (storedName.empty() || storedName.front() != kStoredSeparator) {
        return false;
    }
    // The platform refuses NUL and the surrogates that stand for no byte of a name.
    std::string native;
    if (!platform::ToNative(storedName, native)) {
        return false;
    }
    for (const std::u16string_view name : SplitNames(storedName)) {
        if (!IsPlainName(name)) {
            return false;
        }
    }
    return true;
}

PathKind GetWayKind(storage::FileSystem& files, const std::u16string& project,
                    std::u16string_view storedName) {
    const std::vector<std::u16string_view> names = SplitNames(storedName);
    std::u16string folder = project;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        folder = JoinPath(folder, names[i]);
        // A link to a folder is of kind 1 here: links are never followed.
        const PathKind kind = files.Kind(folder);
        if (kind != PathFolder) {
            return kind == PathUnknown ? PathUnknown : PathMissing;
        }
    }
    return PathFolder;
}

}  // namespace recovery
