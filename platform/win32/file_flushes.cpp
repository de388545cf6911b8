// Flushes of several files. Windows waits for each FlushFileBuffers on its own, so they
// are made one after another; as on POSIX, every file is flushed even after one failed.
#include "platform/files.h"

namespace platform {

std::size_t FlushFiles(std::span<const Handle> handles) {
    std::size_t firstFailed = handles.size();
    int error = 0;
    for (std::size_t i = 0; i < handles.size(); ++i) {
        if (!FlushFile(handles[i]) && firstFailed == handles.size()) {
            firstFailed = i;
            error = LastError();
        }
    }
    if (firstFailed != handles.size()) {
        SetLastError(error);
    }
    return firstFailed;
}

}  // namespace platform
