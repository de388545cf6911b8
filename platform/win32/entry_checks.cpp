// The read-and-write access test of several entries of one folder, one entry after another.
#include "platform/files.h"

namespace platform {

std::size_t FirstNotReadAndWrite(const std::u16string& folder,
                                 std::span<const std::u16string> names) {
    std::u16string prefix = folder;
    if (prefix.empty() || (prefix.back() != u'\\' && prefix.back() != u'/')) {
        prefix += u'\\';
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!CanReadAndWrite(prefix + names[i])) {
            return i;
        }
    }
    return names.size();
}

}  // namespace platform
