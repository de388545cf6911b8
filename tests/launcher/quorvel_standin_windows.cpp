// Stands in for Quorvel in the Windows tests of Launchory. It records beside itself the
// command line it was given (cmdline.txt, UTF-8). Built as a program with windows, it
// then waits for input in a message loop for a while; built for the console
// (QUORVEL_STANDIN_CONSOLE), it has no message loop and only waits. It ends after two
// seconds, or five without a message loop, and writes ended.txt as its last act.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/environment.h"
#include "platform/native_text.h"
#include "platform/testing/standin_window.h"

namespace {

#ifdef QUORVEL_STANDIN_CONSOLE
constexpr unsigned kLifetimeMilliseconds = 5000;
#else
constexpr unsigned kLifetimeMilliseconds = 2000;
#endif

}  // namespace

int main() {
    const std::filesystem::path folder =
        std::filesystem::path(platform::GetModulePath().value_or(u"")).parent_path();
    std::ofstream(folder / "cmdline.txt", std::ios::binary)
        << platform::ToUtf8(platform::testing::RawCommandLine());
#ifdef QUORVEL_STANDIN_CONSOLE
    std::this_thread::sleep_for(std::chrono::milliseconds(kLifetimeMilliseconds));
#else
    platform::testing::RunMessageLoop(kLifetimeMilliseconds);
#endif
    std::ofstream(folder / "ended.txt") << "ended\n";
    return 0;
}
