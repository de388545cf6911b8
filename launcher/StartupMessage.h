// Startup-notification messages as desktops exchange them: a text such as
// `remove: ID="abc"`, sent as X client messages of 20 bytes each, the first of type
// _NET_STARTUP_INFO_BEGIN and the others of type _NET_STARTUP_INFO, ended by a zero byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

struct StartupMessage {
    std::string type;                         // "new", "change" or "remove"
    std::map<std::string, std::string> keys;  // ID, NAME, SCREEN, BIN, ...
};

// Reads `TYPE: KEY=value KEY="value with blanks"`; a backslash takes the next character
// literally. Nothing when the text does not have that form.
std::optional<StartupMessage> ParseStartupMessage(std::string_view text);

// Writes a message in the form ParseStartupMessage reads; every value is quoted.
std::string FormatStartupMessage(const StartupMessage& message);

inline constexpr std::size_t kPieceSize = 20;
using Piece = std::array<std::uint8_t, kPieceSize>;

// The text and its terminating zero byte, cut into pieces; the last one padded with zeros.
std::vector<Piece> SplitIntoPieces(std::string_view text);

// Joins the pieces of messages; each sender (the window named in its client messages)
// has its own message under way, so that senders may interleave.
class PieceAssembler {
  public:
    // Longer messages are dropped: no sender may make the receiver grow without bound.
    static constexpr std::size_t kMaxMessageSize = 4096;

    // Returns the whole text once the piece holding its terminating zero arrives. A
    // continuation piece without a first one is ignored.
    std::optional<std::string> Add(std::uint32_t sender, bool first, const Piece& piece);

  private:
    std::map<std::uint32_t, std::string> pending_;
};

// A startup id that no other start shares: the program's name and random digits.
std::string MakeStartupId();

}  // namespace launcher
