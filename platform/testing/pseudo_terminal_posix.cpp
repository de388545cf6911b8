/*
 * Opens a pseudo-terminal pair, keeps both ends open for its lifetime, and drains whatever has
 * reached the controller side without blocking.
 */
#include "platform/testing/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace platform::testing {

PseudoTerminal::PseudoTerminal() {
    controller_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (controller_ < 0 || ::grantpt(controller_) != 0 || ::unlockpt(controller_) != 0) {
        return;
    }
    const char* name = ::ptsname(controller_);
    if (name == nullptr) {
        return;
    }
    // If this open fails, device_ stays empty and Made is false, but controller_ stays open until
    // the destructor closes it.
    device_held_ = ::open(name, O_RDWR | O_NOCTTY);
    if (device_held_ >= 0) {
        device_ = name;
    }
}

PseudoTerminal::~PseudoTerminal() {
    if (device_held_ >= 0) {
        ::close(device_held_);
    }
    if (controller_ >= 0) {
        ::close(controller_);
    }
}

std::string PseudoTerminal::Read() {
    std::string text;
    pollfd ready{controller_, POLLIN, 0};
    char buffer[4096];
    // With a zero timeout the loop stops as soon as no more output is waiting, instead of waiting
    // for more.
    while (Made() && ::poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0) {
        const ssize_t got = ::read(controller_, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

}  // namespace platform::testing
