// The Windows side of the call logs: what reads, writes and opens look like in the table.
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/files.h"
#include "support/call_log_detail.h"
#include "support/platform_call_log.h"
#include "support/system_calls.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using platform::sys::Table;

namespace {

std::vector<std::size_t>& ReadSizes() {
    static std::vector<std::size_t> sizes;
    return sizes;
}

decltype(Table::readFile) gReadBefore = nullptr;

BOOL RecordRead(HANDLE file, void* buffer, DWORD count, DWORD* done) {
    ReadSizes().push_back(count);
    return gReadBefore(file, buffer, count, done);
}

decltype(Table::writeFile) gWriteBefore = nullptr;
DWORD gWriteLimit = 0;

BOOL ShortWrite(HANDLE file, const void* buffer, DWORD count, DWORD* done) {
    return gWriteBefore(file, buffer, count < gWriteLimit ? count : gWriteLimit, done);
}

}  // namespace

ReadSizeLog::ReadSizeLog() {
    ReadSizes().clear();
    gReadBefore = platform::sys::Current().readFile;
    platform::sys::Current().readFile = RecordRead;
}

ReadSizeLog::~ReadSizeLog() {
    platform::sys::Current().readFile = gReadBefore;
}

const std::vector<std::size_t>& ReadSizeLog::Sizes() const {
    return ReadSizes();
}

void ReadSizeLog::Clear() {
    ReadSizes().clear();
}

ShortWrites::ShortWrites(std::size_t limit) {
    gWriteLimit = static_cast<DWORD>(limit);
    gWriteBefore = platform::sys::Current().writeFile;
    platform::sys::Current().writeFile = ShortWrite;
}

ShortWrites::~ShortWrites() {
    platform::sys::Current().writeFile = gWriteBefore;
}

// Windows has no list of a process's open files; an open that shares nothing fails on a
// file that any handle holds, this process's own included.
std::vector<std::string> FilesOpenIn(const fs::path& folder) {
    std::vector<std::string> held;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code kindError;
        if (!it->is_regular_file(kindError)) {
            continue;
        }
        const platform::Handle probe =
            platform::OpenFile(ToU16(it->path()), platform::kReadExclusive);
        if (probe != platform::kInvalidHandle) {
            platform::CloseFile(probe);
        } else if (platform::LastError() == EBUSY) {
            held.push_back(it->path().generic_string());
        }
    }
    return held;
}

// A close always releases its handle on Windows, even when it reports a failure, so
// nothing is left to release here.
std::size_t CloseFilesOpenIn(const fs::path& folder) {
    return FilesOpenIn(folder).size();
}

namespace call_log_detail {

void InstallOpenRecordingWrites(Table& table) {
    table.createFile = [](const wchar_t* path, DWORD access, DWORD share, DWORD disposition,
                          DWORD flags) {
        // A folder is opened with the rights to add entries to test them, or to flush it;
        // neither changes it.
        const bool folder = (flags & FILE_FLAG_BACKUP_SEMANTICS) != 0;
        const DWORD writing = GENERIC_WRITE | FILE_WRITE_DATA | FILE_APPEND_DATA;
        if (disposition != OPEN_EXISTING || (!folder && (access & writing) != 0)) {
            RecordWrite("open for writing");
        }
        return SavedBeforeWrites().createFile(path, access, share, disposition, flags);
    };
}

}  // namespace call_log_detail
