// Watches an X display for the moment a started program is ready for input, that is,
// has shown its first top-level window. Two signs count: the startup-notification
// "remove" message for the startup id the program was given, and a mapped top-level
// window (managed, so no menu or tooltip) whose _NET_WM_PID is the program's process id.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "launcher/StartupMessage.h"

namespace launcher {

// The atom of `name` on the display; XCB_ATOM_NONE when the display does not answer.
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name);

class ReadyWatch {
  public:
    enum class State { Waiting, Ready, Lost };

    // Connects to `display` (empty: the one named by DISPLAY) and starts watching at once,
    // before the program starts, so that neither its first window nor its message is missed.
    ReadyWatch(std::string startupId, const std::string& display = std::string());
    // Ends an announced start that the program did not end itself, then disconnects.
    ~ReadyWatch();
    ReadyWatch(const ReadyWatch&) = delete;
    ReadyWatch& operator=(const ReadyWatch&) = delete;

    bool Connected() const { return connection_ != nullptr; }
    int FileDescriptor() const;
    const std::string& StartupId() const { return startupId_; }

    // Tells the desktop that a program is being started (the "new" message).
    void Announce(const std::string& name, const std::string& binary);
    // The process whose top-level window counts.
    void Follow(std::uint32_t processId) { processId_ = processId; }

    // Handles every event that has arrived, without waiting.
    State ProcessEvents();
    // Makes a round trip to the display first, so that every event the display made
    // before now is handled.
    State Synchronize();

  private:
    struct Window {
        bool mapped = false;
        std::uint32_t processId = 0;
    };

    void Handle(const xcb_generic_event_t& event);
    void HandleMessagePiece(const xcb_client_message_event_t& event);
    void Track(xcb_window_t window);
    std::uint32_t ReadProcessId(xcb_get_property_cookie_t cookie);
    xcb_get_property_cookie_t AskProcessId(xcb_window_t window);
    bool IsRoot(xcb_window_t window) const;
    void Check(const Window& window);
    void Send(const StartupMessage& message);
    State Current();

    std::string startupId_;
    xcb_connection_t* connection_ = nullptr;
    std::vector<xcb_window_t> roots_;
    xcb_window_t sendRoot_ = 0;
    int screen_ = 0;
    xcb_window_t sender_ = 0;
    xcb_atom_t infoBegin_ = 0;
    xcb_atom_t info_ = 0;
    xcb_atom_t wmPid_ = 0;
    std::uint32_t processId_ = 0;
    std::map<xcb_window_t, Window> windows_;
    PieceAssembler assembler_;
    bool announced_ = false;
    bool startEnded_ = false;
    bool ready_ = false;
};

}  // namespace launcher
