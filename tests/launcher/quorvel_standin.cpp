// Stands in for Quorvel in the launcher's tests. It records beside itself how it was
// started (args.txt: each argument ended by a zero byte; cwd.txt; env.txt; pid.txt,
// written last and at once), then behaves as the first word of mode.txt beside it says:
//   notify   shows a window and sends the startup "remove" message for DESKTOP_STARTUP_ID
//   window   shows a window whose _NET_WM_PID is set before it is mapped
//   late     shows a window and sets its _NET_WM_PID only afterwards
//   foreign  shows only what must not count, then ends: a window with its process id that
//            is never mapped, a mapped window with another process id, and a "remove"
//            message for another startup id
//   exit N   ends at once with exit code N
//   stay     keeps running without a window
// Whatever keeps running ends by itself after a minute, so a failed test leaves nothing.
// The startup message is built here by hand, independent of the launcher's own code.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "launcher/ReadyWatch.h"

namespace {

namespace fs = std::filesystem;

constexpr auto kLifetime = std::chrono::seconds(60);

void Record(const fs::path& folder, int argc, char** argv, const std::string& processId) {
    std::ofstream arguments(folder / "args.txt", std::ios::binary);
    for (int i = 0; i < argc; ++i) {
        arguments << argv[i] << '\0';
    }
    std::ofstream(folder / "cwd.txt") << fs::current_path().string();
    std::ofstream environment(folder / "env.txt");
    for (const char* name : {"DESKTOP_STARTUP_ID", "QUORVEL_PROBE", "HOME"}) {
        const char* value = std::getenv(name);
        environment << name << (value != nullptr ? "=" + std::string(value) : " unset") << '\n';
    }
    arguments.close();
    environment.close();
    std::ofstream(folder / "pid.tmp") << processId;
    fs::rename(folder / "pid.tmp", folder / "pid.txt");
}

class Display {
  public:
    Display() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_) != 0) {
            std::exit(3);
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~Display() { xcb_disconnect(connection_); }

    xcb_window_t NewWindow() {
        const xcb_window_t window = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, 10, 10, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        return window;
    }
    void SetProcessId(xcb_window_t window, std::uint32_t processId) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &processId);
    }
    void Map(xcb_window_t window) { xcb_map_window(connection_, window); }
    void Flush() { xcb_flush(connection_); }

    // The freedesktop form: 20-byte pieces, the first BEGIN, ended by a zero byte.
    void SendRemove(xcb_window_t sender, const std::string& id) {
        const std::string text = "remove: ID=" + id;
        for (std::size_t at = 0; at <= text.size(); at += 20) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 8;
            event.window = sender;
            event.type = Atom(at == 0 ? "_NET_STARTUP_INFO_BEGIN" : "_NET_STARTUP_INFO");
            const std::size_t count = std::min<std::size_t>(20, text.size() - at);
            std::memcpy(event.data.data8, text.data() + at, count);
            xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_PROPERTY_CHANGE,
                           reinterpret_cast<const char*>(&event));
        }
        Flush();
    }

  private:
    xcb_atom_t Atom(const char* name) { return launcher::InternAtom(connection_, name); }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path();
    const std::string processIdText = fs::read_symlink("/proc/self").filename().string();
    const auto processId = static_cast<std::uint32_t>(std::stoul(processIdText));
    Record(folder, argc, argv, processIdText);

    std::istringstream modeText([&] {
        std::ifstream file(folder / "mode.txt");
        return std::string(std::istreambuf_iterator<char>(file), {});
    }());
    std::string mode;
    int exitCode = 0;
    modeText >> mode >> exitCode;
    if (mode == "exit") {
        return exitCode;
    }
    if (mode == "stay") {
        std::this_thread::sleep_for(kLifetime);
        return 0;
    }

    Display display;
    const xcb_window_t window = display.NewWindow();
    if (mode == "notify") {
        display.Map(window);
        const char* id = std::getenv("DESKTOP_STARTUP_ID");
        if (id != nullptr) {
            display.SendRemove(window, id);
        }
    } else if (mode == "window") {
        display.SetProcessId(window, processId);
        display.Map(window);
    } else if (mode == "late") {
        display.Map(window);
        display.Flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        display.SetProcessId(window, processId);
    } else if (mode == "foreign") {
        display.SetProcessId(window, processId);
        const xcb_window_t other = display.NewWindow();
        // Above the largest process id: never another test's program.
        display.SetProcessId(other, 0x7FFFFFF0u);
        display.Map(other);
        display.SendRemove(window, "Launchory-not-this-start-" + processIdText);
        display.Flush();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return 0;
    } else {
        return 4;
    }
    display.Flush();
    std::this_thread::sleep_for(kLifetime);
    return 0;
}
