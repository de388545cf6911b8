// Folder listing in readdir order with '*' and '?' masks, case-insensitive for ASCII.
#include <dirent.h>
#include <sys/stat.h>
#include <cerrno>

#include "platform/error_state.h"
#include "platform/files.h"
#include "platform/native_text.h"
#include "platform/syscalls.h"

namespace platform {
namespace {

// Folds only A-Z, so letters outside ASCII must match in the same case.
char16_t FoldAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? c - u'A' + u'a' : c;
}

// Backtracking match: after a mismatch past a '*', the star takes one more character of the name
// and matching restarts after it. Example mask "a*c", name "abxc": 'a' matches, '*' records resume
// 1, 'b' and then 'x' fail against 'c' and each moves resume on by one, then 'c' matches and the
// mask is used up, so the result is true.
bool MatchMask(std::u16string_view mask, std::u16string_view name) {
    // Iterative wildcard match: remember the last '*' and retry from there.
    std::size_t m = 0;
    std::size_t n = 0;
    std::size_t star = std::u16string_view::npos;
    std::size_t resume = 0;
    while (n < name.size()) {
        // '?' takes exactly one UTF-16 unit of the name.
        if (m < mask.size() && (mask[m] == u'?' || FoldAscii(mask[m]) == FoldAscii(name[n]))) {
            ++m, ++n;
        } else if (m < mask.size() && mask[m] == u'*') {
            star = m++;
            resume = n;
        } else if (star != std::u16string_view::npos) {
            m = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "abc*" matches "abc".
    while (m < mask.size() && mask[m] == u'*') {
        ++m;
    }
    return m == mask.size();
}

}  // namespace

FolderSearch::~FolderSearch() {
    Close();
}

bool FolderSearch::Start(const std::u16string& pattern) {
    Close();
    failed_ = false;
    const std::size_t cut = pattern.rfind(u'/');
    const std::u16string folder = cut == std::u16string::npos ? u"./" : pattern.substr(0, cut + 1);
    mask_ = cut == std::u16string::npos ? pattern : pattern.substr(cut + 1);
    if (!ToNative(folder, native_)) {
        return detail::Fail(EILSEQ);
    }
    // Without its trailing '/', so that a folder that is a symbolic link is not followed.
    const std::string opened = native_.size() > 1 ? native_.substr(0, native_.size() - 1) : native_;
    folder_ = sys::OpendirNoFollow(opened.c_str());
    return folder_ != nullptr || detail::FailErrno();
}

bool FolderSearch::Next(FolderEntry& entry) {
    if (folder_ == nullptr) {
        return false;
    }
    for (;;) {
        const dirent* item = sys::Readdir(static_cast<DIR*>(folder_));
        if (item == nullptr) {
            failed_ = errno != 0;
            return failed_ ? detail::FailErrno() : false;
        }
        std::u16string name = FromNative(item->d_name);
        if (!MatchMask(mask_, name)) {
            continue;
        }
        bool isFolder = item->d_type == DT_DIR;
        // Some file systems leave d_type unset; lstat then decides without following links, so a
        // link never counts as a folder, and a failed lstat reports a file.
        if (item->d_type == DT_UNKNOWN) {
            struct stat info {};
            const std::string path = native_ + item->d_name;
            isFolder = sys::Lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        entry.name = std::move(name);
        entry.isFolder = isFolder;
        return true;
    }
}

void FolderSearch::Close() {
    if (folder_ != nullptr) {
        sys::Closedir(static_cast<DIR*>(folder_));
        folder_ = nullptr;
    }
}

}  // namespace platform
