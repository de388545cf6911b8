/*
 * Keeps one X connection and decides readiness from its events. The constructor connects, interns
 * the three atoms, collects every screen's root and makes a hidden sender window. It then asks
 * each root for substructure and property events and synchronizes once. Callers poll ProcessEvents
 * or Synchronize, and Handle routes each event: new top-level windows go to Track, and map, unmap,
 * destroy and _NET_WM_PID changes update windows_. Check sets ready_ once a mapped followed window
 * has processId_. Startup messages are joined per sending window by assembler_, and a "remove" for
 * startupId_ also sets ready_. When connecting fails, connection_ stays null and every method
 * returns early or reports Lost.
 */
#include "launcher/ReadyWatch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace launcher {
namespace {

// Masking lets messages that other clients sent with xcb_send_event reach the same cases as events
// the server made.
constexpr std::uint8_t kEventTypeMask = 0x7f;  // the high bit marks a sent event

}  // namespace

// only_if_exists is 0, so the display creates the atom when it does not exist yet; the call blocks
// for the reply, which is freed with free.
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    const auto cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

ReadyWatch::ReadyWatch(std::string startupId, const std::string& display)
    : startupId_(std::move(startupId)) {
    int screen = 0;
    xcb_connection_t* connection =
        xcb_connect(display.empty() ? nullptr : display.c_str(), &screen);
    // xcb_connect returns a connection object even when it fails, and that object still has to be
    // disconnected; connection_ stays null, so Connected() is false and the methods report Lost.
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return;
    }
    connection_ = connection;
    screen_ = screen;
    infoBegin_ = InternAtom(connection_, "_NET_STARTUP_INFO_BEGIN");
    info_ = InternAtom(connection_, "_NET_STARTUP_INFO");
    wmPid_ = InternAtom(connection_, "_NET_WM_PID");

    int number = 0;
    // Screens are counted in setup order to find the one xcb_connect chose. For example, DISPLAY
    // ":0.1" on a display with one screen gives screen 1, which matches no root, so the fallback
    // below uses the first.
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection_)); it.rem != 0;
         xcb_screen_next(&it), ++number) {
        roots_.push_back(it.data->root);
        if (number == screen_) {
            sendRoot_ = it.data->root;
        }
    }
    if (sendRoot_ == 0 && !roots_.empty()) {
        sendRoot_ = roots_.front();
    }

    // Messages name their sender by a window; this one is never shown. It is made before
    // the roots are watched, so its own creation is not reported back.
    sender_ = xcb_generate_id(connection_);
    // Override-redirect keeps any window manager from managing the sender window, which is 1x1,
    // input-only, off-screen and never mapped.
    const std::uint32_t overrideRedirect = 1;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, sender_, sendRoot_, -100, -100, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                      &overrideRedirect);

    // New top-level windows, and startup messages (which are sent with this mask).
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Every root is watched, not only the chosen screen's, so that a window the program maps on
    // another screen still counts.
    for (const xcb_window_t root : roots_) {
        xcb_change_window_attributes(connection_, root, XCB_CW_EVENT_MASK, &mask);
    }
    // The round trip puts the event masks into effect before the constructor returns, so the
    // program can be started right after without a window being missed.
    Synchronize();
}

ReadyWatch::~ReadyWatch() {
    if (connection_ == nullptr) {
        return;
    }
    // announced_ without startEnded_ means the desktop's startup feedback is still running for
    // this id, so it is closed here.
    if (announced_ && !startEnded_) {
        Send(StartupMessage{"remove", {{"ID", startupId_}}});
    }
    xcb_disconnect(connection_);
}

// -1 tells a caller that there is nothing to poll on.
int ReadyWatch::FileDescriptor() const {
    return connection_ != nullptr ? xcb_get_file_descriptor(connection_) : -1;
}

void ReadyWatch::Announce(const std::string& name, const std::string& binary) {
    if (connection_ == nullptr) {
        return;
    }
    Send(StartupMessage{"new",
                        {{"ID", startupId_},
                         {"NAME", name},
                         {"BIN", binary},
                         {"SCREEN", std::to_string(screen_)}}});
    // Set only after sending, so the destructor sends "remove" only for a start that really was
    // announced.
    announced_ = true;
}

ReadyWatch::State ReadyWatch::ProcessEvents() {
    if (connection_ == nullptr) {
        return State::Lost;
    }
    // xcb_poll_for_event never blocks; each event is malloc'd by xcb and is freed once Handle is
    // done with it.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        Handle(*event);
        std::free(event);
    }
    return Current();
}

ReadyWatch::State ReadyWatch::Synchronize() {
    if (connection_ == nullptr) {
        return State::Lost;
    }
    // GetInputFocus is a cheap request whose reply comes only after the display has handled
    // everything sent before it. The reply is only waited for; free accepts the null that comes
    // back on an error.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    return ProcessEvents();
}

ReadyWatch::State ReadyWatch::Current() {
    // Ready sticks: once ready_ is set, a later connection error no longer turns the result into
    // Lost.
    if (ready_) {
        return State::Ready;
    }
    return xcb_connection_has_error(connection_) != 0 ? State::Lost : State::Waiting;
}

void ReadyWatch::Handle(const xcb_generic_event_t& event) {
    switch (event.response_type & kEventTypeMask) {
        case XCB_CLIENT_MESSAGE:
            HandleMessagePiece(reinterpret_cast<const xcb_client_message_event_t&>(event));
            break;
        case XCB_CREATE_NOTIFY: {
            const auto& created = reinterpret_cast<const xcb_create_notify_event_t&>(event);
            // Only windows created directly on a root count, and override-redirect ones (menus,
            // tooltips) are skipped at once.
            if (IsRoot(created.parent) && created.override_redirect == 0) {
                Track(created.window);
            }
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            // A window that becomes top-level later counts too; one that a window manager
            // moves into its frame stays followed.
            const auto& moved = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
            // The count check keeps a window that is already followed, for example one a window
            // manager hands back to a root, from being queried and reset again.
            if (IsRoot(moved.parent) && moved.override_redirect == 0 &&
                windows_.count(moved.window) == 0) {
                Track(moved.window);
            }
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto& mapped = reinterpret_cast<const xcb_map_notify_event_t&>(event);
            if (const auto found = windows_.find(mapped.window); found != windows_.end()) {
                found->second.mapped = true;
                Check(found->second);
            }
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto& unmapped = reinterpret_cast<const xcb_unmap_notify_event_t&>(event);
            if (const auto found = windows_.find(unmapped.window); found != windows_.end()) {
                found->second.mapped = false;
            }
            break;
        }
        // Roots report destruction of their children through the substructure mask; erasing a
        // window that is not followed does nothing.
        case XCB_DESTROY_NOTIFY:
            windows_.erase(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto& changed = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            const auto found = windows_.find(changed.window);
            // Property changes on the roots and on untracked windows arrive too, and only a
            // followed window's _NET_WM_PID is read. A deleted property counts as 0, which never
            // matches.
            if (changed.atom == wmPid_ && found != windows_.end()) {
                found->second.processId = changed.state == XCB_PROPERTY_DELETE
                                              ? 0
                                              : ReadProcessId(AskProcessId(changed.window));
                Check(found->second);
            }
            break;
        }
        default:
            // Errors for windows that vanished before they could be followed, and
            // events nobody asked for.
            break;
    }
}

void ReadyWatch::HandleMessagePiece(const xcb_client_message_event_t& event) {
    // Messages this object sent come back to it, because the roots are watched with the same mask
    // that Send uses, so the sender_ check drops them.
    if (event.format != 8 || (event.type != infoBegin_ && event.type != info_) ||
        event.window == sender_) {
        return;
    }
    Piece piece;
    std::copy_n(event.data.data8, kPieceSize, piece.begin());
    // Pieces are joined per sending window; the whole text comes back only with the piece that
    // holds the terminating zero.
    const auto text = assembler_.Add(event.window, event.type == infoBegin_, piece);
    if (!text) {
        return;
    }
    const auto message = ParseStartupMessage(*text);
    if (message && message->type == "remove") {
        const auto id = message->keys.find("ID");
        if (id != message->keys.end() && id->second == startupId_) {
            // startEnded_ keeps the destructor from sending a second "remove". Other types and
            // other ids change nothing.
            startEnded_ = true;
            ready_ = true;
        }
    }
}

void ReadyWatch::Track(xcb_window_t window) {
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
    // Asked after the events were chosen, so that no later change goes unseen.
    const auto attributesCookie = xcb_get_window_attributes(connection_, window);
    const auto processCookie = AskProcessId(window);
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection_, attributesCookie, nullptr), &std::free);
    const std::uint32_t processId = ReadProcessId(processCookie);
    // The attributes are missing when the window was destroyed before the query. The error that
    // selecting its events then causes falls into Handle's default case.
    if (!attributes || attributes->override_redirect != 0) {
        return;  // gone already, or a menu or tooltip
    }
    Window& followed = windows_[window];
    // Viewable and unviewable both count as mapped; unviewable means the window is mapped while an
    // ancestor is not.
    followed.mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    followed.processId = processId;
    Check(followed);
}

xcb_get_property_cookie_t ReadyWatch::AskProcessId(xcb_window_t window) {
    // Offset 0 and length 1 in 32-bit units ask for exactly one CARDINAL, and delete is 0, so the
    // property stays.
    return xcb_get_property(connection_, 0, window, wmPid_, XCB_ATOM_CARDINAL, 0, 1);
}

std::uint32_t ReadyWatch::ReadProcessId(xcb_get_property_cookie_t cookie) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection_, cookie, nullptr), &std::free);
    // A missing reply, another type or format, or fewer than 4 bytes of value all give 0, which
    // Check never matches.
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 4) {
        return 0;
    }
    std::uint32_t processId = 0;
    std::memcpy(&processId, xcb_get_property_value(reply.get()), sizeof processId);
    return processId;
}

bool ReadyWatch::IsRoot(xcb_window_t window) const {
    return std::find(roots_.begin(), roots_.end(), window) != roots_.end();
}

void ReadyWatch::Check(const Window& window) {
    // Without a nonzero Follow, no window can make the program ready, and only the "remove"
    // message can.
    if (processId_ != 0 && window.mapped && window.processId == processId_) {
        ready_ = true;
    }
}

void ReadyWatch::Send(const StartupMessage& message) {
    const auto pieces = SplitIntoPieces(FormatStartupMessage(message));
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender_;
        // The first piece carries the BEGIN atom so that receivers restart their text for this
        // sender; every later piece uses the continuation atom.
        event.type = i == 0 ? infoBegin_ : info_;
        std::copy(pieces[i].begin(), pieces[i].end(), event.data.data8);
        // The event goes to the chosen root with the property-change mask, the mask that
        // startup-notification listeners select on roots, and it is not propagated.
        xcb_send_event(connection_, 0, sendRoot_, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
    // A round trip: the display has passed the message on before this returns, even
    // when the connection is closed right after.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

}  // namespace launcher
