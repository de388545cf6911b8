/*
 * Drives a ReadyWatch against a real X display and checks when it reports the followed program as
 * ready. A second connection, Client, plays the started program or a window manager. It creates,
 * maps, reparents and destroys windows, tags them with a _NET_WM_PID process id, and sends startup
 * messages to the root window in pieces. Each scenario makes the watch follow kProgram first, then
 * runs its actions and syncs the client so the server has handled them, and only then asks the
 * watch to Synchronize. A Client can also listen on the root window and reassemble the startup
 * messages the watch announces. Tests that need a display are skipped when none opens, while the
 * last test points the watch at a display it cannot open.
 */
#include "launcher/ReadyWatch.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "launch_fixture.h"

namespace {

using launcher::ReadyWatch;
using launcher::StartupMessage;
using State = ReadyWatch::State;

// Test programs may run side by side on one display: the process id followed and the
// startup id are this test program's own. Above the largest process id, so never real.
const std::uint32_t kOwnNumber =
    static_cast<std::uint32_t>(std::stoul(std::filesystem::read_symlink("/proc/self").string()));
const std::uint32_t kProgram = 0x40000000u + kOwnNumber;
// Built from this program's own process id too, but different from kProgram, so a window carrying
// it must never count for the followed process.
const std::uint32_t kOtherProgram = 0x50000000u + kOwnNumber;
const std::string kStartupId = "Launchory-test-start-" + std::to_string(kOwnNumber);

// Another client of the display, doing what a started program (or a window manager) does.
class Client {
  public:
    // Opens the display named by DISPLAY, since the name is null, and takes the root of the first
    // screen. The connection is not checked here, so this relies on the fixture having skipped
    // when no display opens.
    Client() : connection_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~Client() { xcb_disconnect(connection_); }

    xcb_window_t Root() const { return root_; }

    // Queues the creation of an unmapped 100 by 50 window under parent, or under the root when
    // parent is 0. With overrideRedirect set, window managers leave the window alone, as they do
    // menus and tooltips.
    xcb_window_t Window(xcb_window_t parent = 0, bool overrideRedirect = false) {
        const xcb_window_t window = xcb_generate_id(connection_);
        const std::uint32_t value = overrideRedirect ? 1 : 0;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, parent != 0 ? parent : root_,
                          0, 0, 100, 50, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT, &value);
        return window;
    }
    // Stores the id as one 32-bit CARDINAL, replacing any earlier value on the window.
    void SetProcessId(xcb_window_t window, std::uint32_t processId) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &processId);
    }
    void Map(xcb_window_t window) { xcb_map_window(connection_, window); }
    void Destroy(xcb_window_t window) { xcb_destroy_window(connection_, window); }
    void Reparent(xcb_window_t window, xcb_window_t parent) {
        xcb_reparent_window(connection_, window, parent, 0, 0);
    }
    // Sends text as a startup notification sender does. The first piece goes under
    // _NET_STARTUP_INFO_BEGIN and the rest under _NET_STARTUP_INFO, each as an 8-bit client
    // message whose window names the sender. The messages go to the root window, for clients that
    // selected property changes there.
    void Send(xcb_window_t sender, const std::string& text) {
        const auto pieces = launcher::SplitIntoPieces(text);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 8;
            event.window = sender;
            event.type = Atom(i == 0 ? "_NET_STARTUP_INFO_BEGIN" : "_NET_STARTUP_INFO");
            // Pieces are 20 bytes, as the split tests show, which is the size of data8, so each
            // copy fills the message data.
            std::memcpy(event.data.data8, pieces[i].data(), pieces[i].size());
            xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_PROPERTY_CHANGE,
                           reinterpret_cast<const char*>(&event));
        }
    }
    // Waits until the display has done everything asked so far.
    void Sync() {
        // A round trip: the reply comes only after the server has handled every earlier request on
        // this connection, so the reply itself is freed unread.
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    // Startup messages sent to the root window from now on.
    void Listen() {
        // Only clients that selected property changes on the root receive messages sent with that
        // mask. The Sync makes sure the selection is in place before anything is sent.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        Sync();
    }
    std::vector<StartupMessage> Messages() {
        // Events the server queued for this connection come before the reply, so after the round
        // trip every message already sent can be polled.
        Sync();
        std::vector<StartupMessage> messages;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(*event);
            // The high bit of response_type marks events delivered by SendEvent, so it is masked
            // off before the comparison. Events of any other kind or format are skipped, but every
            // event is freed.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && message.format == 8) {
                launcher::Piece piece;
                std::memcpy(piece.data(), message.data.data8, piece.size());
                const bool first = message.type == Atom("_NET_STARTUP_INFO_BEGIN");
                // The assembler returns a text only when the sender's last piece has arrived.
                // value() makes a text the parser rejects throw here instead of being skipped
                // silently.
                if (const auto text = assembler_.Add(message.window, first, piece)) {
                    messages.push_back(launcher::ParseStartupMessage(*text).value());
                }
            }
            std::free(event);
        }
        return messages;
    }

  private:
    xcb_atom_t Atom(const char* name) { return launcher::InternAtom(connection_, name); }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    // Holds unfinished texts per sender window across calls to Messages.
    launcher::PieceAssembler assembler_;
};

class ReadyWatchDisplayTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!launch_test::DisplayAvailable()) {
            GTEST_SKIP() << "no X display can be opened (set DISPLAY, for example to an Xvfb "
                            "server)";
        }
    }
};

// act runs on a fresh Client after the watch follows kProgram, and expected is what Synchronize
// must then answer.
struct Scenario {
    const char* name;
    std::function<void(Client&)> act;
    State expected;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const Scenario& s, std::ostream* out) {
    *out << s.name;
}

class ReadyScenarioTest : public ReadyWatchDisplayTest,
                          public testing::WithParamInterface<Scenario> {};

// The order matters. The watch connects and follows before the client creates anything, so it
// watches every step of the scenario. program.Sync() makes the server finish the client's requests
// before the watch synchronizes.
TEST_P(ReadyScenarioTest, TellsWhenTheProgramIsReady) {
    ReadyWatch watch(kStartupId);
    ASSERT_TRUE(watch.Connected());
    watch.Follow(kProgram);
    Client program;
    GetParam().act(program);
    program.Sync();
    EXPECT_EQ(watch.Synchronize(), GetParam().expected);
}

// Window cases give Ready when a window tagged kProgram is mapped, is not override-redirect, and
// sits under the root or was moved from the root into a frame. Message cases give Ready only for a
// well-formed remove naming kStartupId. A new message for this start, a remove for another id, or
// a remove with an unclosed quote leaves the watch Waiting.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, ReadyScenarioTest,
    testing::Values(
        Scenario{"IdThenMapped",
                 [](Client& c) {
                     const auto w = c.Window();
                     c.SetProcessId(w, kProgram);
                     c.Map(w);
                 },
                 State::Ready},
        Scenario{"MappedThenId",
                 [](Client& c) {
                     const auto w = c.Window();
                     c.Map(w);
                     // The Sync makes the server handle the map before the property change, so the
                     // watch sees the id arrive on a window that is already mapped.
                     c.Sync();
                     c.SetProcessId(w, kProgram);
                 },
                 State::Ready},
        Scenario{"IdNeverMapped", [](Client& c) { c.SetProcessId(c.Window(), kProgram); },
                 State::Waiting},
        Scenario{"OtherProcessMapped",
                 [](Client& c) {
                     const auto w = c.Window();
                     c.SetProcessId(w, kOtherProgram);
                     c.Map(w);
                 },
                 State::Waiting},
        Scenario{"MenuOrTooltip",
                 [](Client& c) {
                     // An override-redirect window, as menus and tooltips are, does not count even
                     // when mapped.
                     const auto w = c.Window(0, true);
                     c.SetProcessId(w, kProgram);
                     c.Map(w);
                 },
                 State::Waiting},
        Scenario{"InnerWindowOnly",
                 [](Client& c) {
                     // The id sits on a child of another window, so mapping both windows is not
                     // enough.
                     const auto outer = c.Window();
                     const auto inner = c.Window(outer);
                     c.SetProcessId(inner, kProgram);
                     c.Map(inner);
                     c.Map(outer);
                 },
                 State::Waiting},
        Scenario{"DestroyedBeforeMapped",
                 [](Client& c) {
                     const auto w = c.Window();
                     c.SetProcessId(w, kProgram);
                     // Destroyed before it was ever mapped.
                     c.Destroy(w);
                 },
                 State::Waiting},
        Scenario{"MovedIntoAFrameByAWindowManager",
                 [](Client& c) {
                     const auto w = c.Window();
                     c.SetProcessId(w, kProgram);
                     // The Sync lets the watch see the tagged window while it is still a child of
                     // the root. A window manager then moves it into a frame, and both are mapped.
                     c.Sync();
                     const auto frame = c.Window();
                     c.Reparent(w, frame);
                     c.Map(w);
                     c.Map(frame);
                 },
                 State::Ready},
        Scenario{"MadeTopLevelLater",
                 [](Client& c) {
                     const auto outer = c.Window();
                     const auto w = c.Window(outer);
                     c.SetProcessId(w, kProgram);
                     c.Map(w);
                     // Mapped while still a child of another window, so only the later reparent to
                     // the root makes it count.
                     c.Sync();
                     c.Reparent(w, c.Root());
                 },
                 State::Ready},
        Scenario{"RemoveForThisStart",
                 [](Client& c) { c.Send(c.Window(), "remove: ID=" + kStartupId); }, State::Ready},
        Scenario{"RemoveForAnotherStart",
                 [](Client& c) { c.Send(c.Window(), "remove: ID=Launchory-other"); },
                 State::Waiting},
        Scenario{
            "NewForThisStart",
            [](Client& c) { c.Send(c.Window(), "new: ID=" + kStartupId + " NAME=x SCREEN=0"); },
            State::Waiting},
        Scenario{"BrokenRemove",
                 [](Client& c) { c.Send(c.Window(), "remove: ID=\"" + kStartupId); },
                 State::Waiting}),
    [](const testing::TestParamInfo<Scenario>& info) { return info.param.name; });

// Windows mapped before Follow give Waiting. The second window is created after Follow, so the
// Ready comes from a window seen while following.
TEST_F(ReadyWatchDisplayTest, FollowsOnlyTheGivenProcess) {
    ReadyWatch watch(kStartupId);
    Client program;
    const auto w = program.Window();
    program.SetProcessId(w, kProgram);
    program.Map(w);
    program.Sync();
    // Not yet told whom to follow: no window counts.
    EXPECT_EQ(watch.Synchronize(), State::Waiting);
    watch.Follow(kProgram);
    const auto second = program.Window();
    program.SetProcessId(second, kProgram);
    program.Map(second);
    program.Sync();
    EXPECT_EQ(watch.Synchronize(), State::Ready);
}

TEST_F(ReadyWatchDisplayTest, AnnouncesTheStartAndEndsItWhenTheProgramDidNot) {
    Client desktop;
    // Listening starts before the watch exists, so the announcement is not missed.
    desktop.Listen();
    {
        ReadyWatch watch(kStartupId);
        // The announcement must be a new message carrying ID, NAME, BIN and SCREEN.
        watch.Announce("Quorvel", "Quorvel.exe");
        const auto announced = desktop.Messages();
        ASSERT_EQ(announced.size(), 1u);
        EXPECT_EQ(announced[0].type, "new");
        EXPECT_EQ(announced[0].keys.at("ID"), kStartupId);
        EXPECT_EQ(announced[0].keys.at("NAME"), "Quorvel");
        EXPECT_EQ(announced[0].keys.at("BIN"), "Quorvel.exe");
        EXPECT_EQ(announced[0].keys.count("SCREEN"), 1u);
    }
    // The watch was destroyed at the end of the block. Because the program never ended the start,
    // the remove it sent then is the only message left.
    const auto ended = desktop.Messages();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].type, "remove");
    EXPECT_EQ(ended[0].keys.at("ID"), kStartupId);
}

// When the program sends the remove itself, destroying the watch adds no second remove, so the
// desktop sees just the announcement and the program's remove.
TEST_F(ReadyWatchDisplayTest, LeavesAStartThatTheProgramEndedAlone) {
    Client desktop;
    desktop.Listen();
    {
        ReadyWatch watch(kStartupId);
        watch.Announce("Quorvel", "Quorvel.exe");
        Client program;
        program.Send(program.Window(), "remove: ID=" + kStartupId);
        program.Sync();
        EXPECT_EQ(watch.Synchronize(), State::Ready);
    }
    std::vector<std::string> types;
    for (const StartupMessage& message : desktop.Messages()) {
        types.push_back(message.type);
    }
    EXPECT_EQ(types, (std::vector<std::string>{"new", "remove"}));
}

// A display that cannot be opened leaves the watch unconnected, with -1 as its descriptor.
// Announce can still be called, and ProcessEvents and Synchronize both answer Lost rather than
// Waiting.
TEST(ReadyWatchTest, WithoutADisplayThereIsNothingToWatch) {
    ReadyWatch watch(kStartupId, ":4711");
    EXPECT_FALSE(watch.Connected());
    EXPECT_EQ(watch.FileDescriptor(), -1);
    watch.Announce("Quorvel", "Quorvel.exe");
    EXPECT_EQ(watch.ProcessEvents(), State::Lost);
    EXPECT_EQ(watch.Synchronize(), State::Lost);
}

}  // namespace
