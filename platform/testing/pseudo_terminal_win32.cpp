#include "platform/testing/pseudo_terminal.h"

namespace platform::testing {

// A console is no device a path can open: no terminal is made on Windows.
PseudoTerminal::PseudoTerminal() = default;

PseudoTerminal::~PseudoTerminal() = default;

std::string PseudoTerminal::Read() {
    return {};
}

}  // namespace platform::testing
