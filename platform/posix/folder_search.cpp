// Folder listing in readdir order with '*' and '?' masks, case-insensitive for ASCII.
#include <dirent.h>
#include <sys/stat.h>
#include <cerrno>

#include "platform/files.h"
#include "platform/folder_mask.h"
#include "platform/native_text.h"
#include "platform/posix/posix_detail.h"
#include "platform/posix/syscalls.h"

namespace platform {

// Holds the open stream and the folder path in system encoding, kept with its trailing '/' so that
// an entry's name can be appended directly to build a path for lstat.
struct FolderSearch::Listing {
    DIR* folder = nullptr;
    std::string native;  // the folder with its trailing '/'
};

FolderSearch::FolderSearch() = default;

FolderSearch::~FolderSearch() {
    Close();
}

bool FolderSearch::Start(const std::u16string& pattern) {
    // Releases any stream of an earlier search first, so Start can be called again on the same
    // object.
    Close();
    failed_ = false;
    detail::SearchPattern split = detail::SplitSearchPattern(pattern, u"/", u"./");
    mask_ = std::move(split.mask);
    auto listing = std::make_unique<Listing>();
    if (!ToNative(split.folder, listing->native)) {
        return detail::Fail(EILSEQ);
    }
    // Without its trailing '/', so that a folder that is a symbolic link is not followed.
    const std::string& native = listing->native;
    // Drops the last character unless the path is a single character: "logs/" opens as "logs",
    // while "/" stays "/" because removing it would leave an empty path.
    const std::string opened = native.size() > 1 ? native.substr(0, native.size() - 1) : native;
    listing->folder = sys::OpendirNoFollow(opened.c_str());
    if (listing->folder == nullptr) {
        return detail::FailErrno();
    }
    // Set only on success, so after a failed Start, Next returns false at once.
    listing_ = std::move(listing);
    return true;
}

bool FolderSearch::Next(FolderEntry& entry) {
    if (listing_ == nullptr) {
        return false;
    }
    for (;;) {
        const dirent* item = sys::Readdir(listing_->folder);
        if (item == nullptr) {
            // sys::Readdir clears errno before reading, so a null with errno 0 is the end of the
            // folder and anything else is a failure.
            failed_ = errno != 0;
            return failed_ ? detail::FailErrno() : false;
        }
        std::u16string name = FromNative(item->d_name);
        if (!detail::MatchMask(mask_, name)) {
            continue;
        }
        bool isFolder = item->d_type == DT_DIR;
        // Some file systems leave d_type unknown; lstat then decides without following a link, and
        // a failed lstat counts as not a folder.
        if (item->d_type == DT_UNKNOWN) {
            struct stat info {};
            const std::string path = listing_->native + item->d_name;
            isFolder = sys::Lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        entry.name = std::move(name);
        entry.isFolder = isFolder;
        return true;
    }
}

void FolderSearch::Close() {
    if (listing_ != nullptr) {
        sys::Closedir(listing_->folder);
        listing_.reset();
    }
}

}  // namespace platform
