/*
 * Turns '|'-separated filter text into description and pattern pairs, finds the filters whose
 * patterns give an extension, and picks the filter and default extension a run starts with.
 * ChooseRunStart relies on Set having filled the pairs first.
 */
#include "chooser/FileFilters.h"

namespace chooser {

std::u16string ProjectFilter(std::u16string_view description) {
    const std::u16string pattern(kProjectPattern);
    const std::u16string shown = u"(" + pattern + u")";
    // An empty description leaves only the pattern in brackets: "(*.mdpj)|*.mdpj||".
    const std::u16string text =
        description.empty() ? shown : std::u16string(description) + u" " + shown;
    return text + u"|" + pattern + u"||";
}

void FileFilters::Set(std::u16string_view text) {
    // The text's pieces: pairs until an empty description ends the list.
    std::vector<std::u16string> pieces;
    std::u16string rest(text);
    while (!rest.empty()) {
        std::u16string piece;
        storage::NextToken(piece, rest, u'|');
        pieces.push_back(std::move(piece));
    }
    pairs_.clear();
    // A description with no pattern after it is dropped, and the first empty description ends the
    // list.
    for (std::size_t i = 0; i + 1 < pieces.size() && !pieces[i].empty(); i += 2) {
        pairs_.emplace_back(pieces[i], pieces[i + 1]);
    }
}

bool FileFilters::GetFilterExtension(std::u16string& extension, int filter) const {
    extension.clear();
    if (filter < 0 || static_cast<std::size_t>(filter) >= pairs_.size()) {
        return false;
    }
    const std::u16string& pattern = pairs_[static_cast<std::size_t>(filter)].second;
    // Only a single-part pattern gives an extension; its first character is dropped, so "*.mdpj"
    // gives ".mdpj".
    if (pattern.find(u';') == std::u16string::npos && !pattern.empty()) {
        extension = pattern.substr(1);
    }
    return true;
}

void FileFilters::FindFiltersForExtension(std::set<int>& filters,
                                          std::u16string_view extension) const {
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
        std::u16string rest = pairs_[i].second;
        while (!rest.empty()) {
            std::u16string piece;
            storage::NextToken(piece, rest, u';');
            // The emptiness check comes first because substr(1) on an empty piece would throw.
            if (!piece.empty() &&
                storage::EqualsNoCase(std::u16string_view(piece).substr(1), extension)) {
                filters.insert(static_cast<int>(i));
                break;
            }
        }
    }
}

RunStart ChooseRunStart(std::u16string_view fileName, const FileFilters& filters,
                        storage::PathStyle style) {
    const std::u16string extension = storage::GetPathExtension(fileName, style);
    std::set<int> matching;
    filters.FindFiltersForExtension(matching, extension);
    RunStart start;
    std::u16string defaultExtension = extension;
    // With no match, filter 0 is used, and the default comes from the first filter that has a
    // single-part pattern.
    if (matching.empty()) {
        matching = {0};
        defaultExtension.clear();
        std::u16string candidate;
        for (int filter = 0; filters.GetFilterExtension(candidate, filter); ++filter) {
            if (!candidate.empty()) {
                defaultExtension = candidate;
                break;
            }
        }
    }
    start.defaultExtension =
        defaultExtension.empty() ? std::u16string() : defaultExtension.substr(1);
    // The set is ordered, so this takes the lowest matching index; filter 0 becomes 1.
    start.filterIndex = *matching.begin() + 1;
    return start;
}

}  // namespace chooser
