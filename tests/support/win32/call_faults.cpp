// The Windows side of the call faults: an open file is known by the path it was opened
// with.
#include "support/call_faults.h"

#include <cerrno>
#include <string>

#include "platform/win32/win32_detail.h"
#include "support/system_calls.h"
#include "support/win32/handle_names.h"

using namespace call_faults_detail;
using platform::Call;
using platform::sys::Table;

namespace {

// The installed lambdas capture nothing, so they reach the real calls through this one shared
// copy, which each constructor below overwrites.
Table& Saved() {
    static Table saved;
    return saved;
}

BOOL Refuse() {
    ::SetLastError(platform::detail::Win32FromErrno(EIO));
    return FALSE;
}

}  // namespace

FailingCallOnFile::FailingCallOnFile(Call kind, std::string suffix, int nth) {
    // Current holds the suffix and count that Hit and EndsWithSuffix consult; the extra size is
    // zero here.
    Current() = {std::move(suffix), nth, 0};
    Saved() = platform::sys::Current();
    Table& table = platform::sys::Current();
    // The naming open and close go in first so that the faulting entry can map a handle back to
    // its path; a handle opened earlier maps to an empty name.
    handle_names::Install(table, Saved());
    if (kind == Call::FileStat) {
        table.getFileInformationByHandle = [](HANDLE file, BY_HANDLE_FILE_INFORMATION* info) {
            return Hit(handle_names::Of(file)) ? Refuse()
                                               : Saved().getFileInformationByHandle(file, info);
        };
    } else if (kind == Call::Write) {
        table.writeFile = [](HANDLE file, const void* buffer, DWORD count, DWORD* done) {
            return Hit(handle_names::Of(file)) ? Refuse()
                                               : Saved().writeFile(file, buffer, count, done);
        };
    } else {
        // Any kind other than FileStat or Write faults the end-of-file call.
        table.setEndOfFile = [](HANDLE file) {
            return Hit(handle_names::Of(file)) ? Refuse() : Saved().setEndOfFile(file);
        };
    }
}

FailingCallOnFile::~FailingCallOnFile() {
    // Restoring the whole saved table also takes out the naming entries.
    platform::sys::Current() = Saved();
}

UnexaminableEntry::UnexaminableEntry(std::string suffix) {
    Current() = {std::move(suffix), 0, 0};
    Saved() = platform::sys::Current();
    platform::sys::Current().getFileAttributesEx = [](const wchar_t* path,
                                                      WIN32_FILE_ATTRIBUTE_DATA* info) {
        // This entry receives a path, so it matches the suffix directly without any handle naming.
        return EndsWithSuffix(handle_names::Of(path)) ? Refuse()
                                                      : Saved().getFileAttributesEx(path, info);
    };
}

UnexaminableEntry::~UnexaminableEntry() {
    platform::sys::Current() = Saved();
}

SizeThatPromisesMore::SizeThatPromisesMore(int extra) {
    Current() = {{}, 0, extra};
    Saved() = platform::sys::Current();
    platform::sys::Current().getFileInformationByHandle = [](HANDLE file,
                                                             BY_HANDLE_FILE_INFORMATION* info) {
        const BOOL result = Saved().getFileInformationByHandle(file, info);
        // The extra is added to the low 32 bits only, and it is added even when the real call
        // failed.
        info->nFileSizeLow += static_cast<DWORD>(Current().extra);
        return result;
    };
}

SizeThatPromisesMore::~SizeThatPromisesMore() {
    platform::sys::Current() = Saved();
}
