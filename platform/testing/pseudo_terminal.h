// A terminal for tests of what a program writes only to a terminal: a pseudo-terminal
// whose device a child's output stream can be opened on, and whose other end the test
// reads. Where the system has none (Windows), it is not made.
#pragma once

#include <string>

namespace platform::testing {

class PseudoTerminal {
  public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool Made() const { return !device_.empty(); }
    // The path of the terminal's device, to open as a program's output.
    const std::string& Device() const { return device_; }
    // What was written to the terminal since the last call, as its line discipline gave
    // it on (a line feed may come as CR LF).
    std::string Read();

  private:
    int controller_ = -1;
    int device_held_ = -1;  // held open, so that the terminal stays when a writer goes
    std::string device_;
};

}  // namespace platform::testing
