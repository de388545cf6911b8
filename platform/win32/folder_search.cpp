// Folder listing in the file system's order with our own '*' and '?' masks: Windows's
// own matching also finds a name by its short 8.3 alias ("*.old" finds "beta.old1").
#include <cerrno>

#include "platform/files.h"
#include "platform/folder_mask.h"
#include "platform/win32/syscalls.h"
#include "platform/win32/win32_detail.h"

namespace platform {

namespace {

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Whether a folder path (with its trailing separator) is the root of a drive ("C:\") or
// of a share ("\\server\share\"): the only folders without "." and "..".
bool IsRootFolder(const std::wstring& folder) {
    if (folder.size() == 3 && folder[1] == L':' && IsSeparator(folder[2])) {
        return true;
    }
    if (folder.size() < 2 || !IsSeparator(folder[0]) || !IsSeparator(folder[1])) {
        return false;
    }
    std::size_t separators = 0;
    for (const wchar_t c : folder) {
        separators += IsSeparator(c) ? 1 : 0;
    }
    return separators == 4 && IsSeparator(folder.back());
}

}  // namespace

struct FolderSearch::Listing {
    HANDLE search = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW found{};
    bool pending = false;  // `found` holds an entry not yet given out
};

FolderSearch::FolderSearch() = default;

FolderSearch::~FolderSearch() {
    Close();
}

bool FolderSearch::Start(const std::u16string& pattern) {
    Close();
    failed_ = false;
    detail::SearchPattern split = detail::SplitSearchPattern(pattern, u"\\/", u".\\");
    mask_ = std::move(split.mask);
    std::wstring wide;
    if (!detail::WidePath(split.folder, wide)) {
        return false;
    }
    // A folder that is a link is not followed, as on POSIX systems; one that cannot be
    // examined might be a link, and is not searched either.
    const std::wstring itself = wide.size() > 1 ? wide.substr(0, wide.size() - 1) : wide;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!win::GetFileAttributesEx(itself.c_str(), &data)) {
        return detail::FailLastError();
    }
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return detail::Fail(ELOOP);
    }
    auto listing = std::make_unique<Listing>();
    listing->search = win::FindFirstFileEx((wide + L"*").c_str(), &listing->found);
    if (listing->search == INVALID_HANDLE_VALUE) {
        // Only a root can be empty of "." and ".."; its listing ends at once. Anywhere
        // else, nothing found means the folder is not there (or not readable).
        if (::GetLastError() != ERROR_FILE_NOT_FOUND || !IsRootFolder(wide)) {
            return detail::FailLastError();
        }
    } else {
        listing->pending = true;
    }
    listing_ = std::move(listing);
    return true;
}

bool FolderSearch::Next(FolderEntry& entry) {
    if (listing_ == nullptr || listing_->search == INVALID_HANDLE_VALUE) {
        return false;
    }
    for (;;) {
        if (!listing_->pending && !win::FindNextFile(listing_->search, &listing_->found)) {
            failed_ = ::GetLastError() != ERROR_NO_MORE_FILES;
            return failed_ ? detail::FailLastError() : false;
        }
        listing_->pending = false;
        std::u16string name = detail::FromWide(listing_->found.cFileName);
        if (!detail::MatchMask(mask_, name)) {
            continue;
        }
        const DWORD attributes = listing_->found.dwFileAttributes;
        entry.name = std::move(name);
        entry.isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
        return true;
    }
}

void FolderSearch::Close() {
    if (listing_ != nullptr) {
        if (listing_->search != INVALID_HANDLE_VALUE) {
            win::FindClose(listing_->search);
        }
        listing_.reset();
    }
}

}  // namespace platform
