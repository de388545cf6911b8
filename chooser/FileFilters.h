// The file types a project chooser offers, and which one a run starts with. Plain text
// rules, without a window system: the dialog (FileDialog.h) holds a list and applies it.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/Paths.h"

namespace chooser {

// The pattern of the one filter every project chooser has.
inline constexpr char16_t kProjectPattern[] = u"*.mdpj";

// The text of that filter (as FileFilters::Set takes it), given its description from the
// language library: "Quorvel Projects" gives "Quorvel Projects (*.mdpj)|*.mdpj||".
std::u16string ProjectFilter(std::u16string_view description);

class FileFilters {
  public:
    // Descriptions and patterns separated by '|': "Text (*.a)|*.a|Other|*.b;*.c||". Null
    // or empty: no filters.
    void Set(std::u16string_view text);

    // The description and pattern pairs, in order.
    const std::vector<std::pair<std::u16string, std::u16string>>& Pairs() const { return pairs_; }

    // The extension of filter `filter` (0-based): its pattern without the first character
    // ("*.mdpj" gives ".mdpj"), or empty for a pattern of several parts. False when there
    // is no such filter.
    bool GetFilterExtension(std::u16string& extension, int filter) const;
    // Adds to `filters` each filter one of whose patterns, without its first character,
    // equals `extension` (ASCII case ignored).
    void FindFiltersForExtension(std::set<int>& filters, std::u16string_view extension) const;

  private:
    std::vector<std::pair<std::u16string, std::u16string>> pairs_;
};

// What a run of the dialog starts with, from the name it is given.
struct RunStart {
    int filterIndex = 1;              // 1-based
    std::u16string defaultExtension;  // without its dot; added to a typed name without one
};

// The first filter of the name's extension, else the first; the default extension is the
// name's, else the first filter's.
RunStart ChooseRunStart(std::u16string_view fileName, const FileFilters& filters,
                        storage::PathStyle style = storage::kNativeStyle);

}  // namespace chooser
