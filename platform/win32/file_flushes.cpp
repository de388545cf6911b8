// Flushes of several files. Windows waits for each FlushFileBuffers on its own, so they
// are made one after another.
#include "platform/files.h"

namespace platform {

std::size_t FlushFiles(std::span<const Handle> handles) {
    for (std::size_t i = 0; i < handles.size(); ++i) {
        if (!FlushFile(handles[i])) {
            return i;
        }
    }
    return handles.size();
}

}  // namespace platform
