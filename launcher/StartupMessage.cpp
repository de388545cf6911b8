/*
 * Reads and writes startup-notification texts of the form type: KEY=value …, cuts a text into
 * zero-terminated fixed-size pieces and joins them again per sender. It also makes random startup
 * ids. ParseStartupMessage accepts what FormatStartupMessage writes, because every written value
 * is quoted with its quotes and backslashes escaped.
 */
#include "launcher/StartupMessage.h"

#include <algorithm>
#include <chrono>

#include "platform/environment.h"

namespace launcher {
namespace {

bool IsBlank(char c) {
    // Only the space separates; a tab is an ordinary character of a key or value.
    return c == ' ';
}

// One value up to the next blank outside quotes; false for an open quote or a
// backslash at the end.
bool ReadValue(std::string_view text, std::size_t& at, std::string& value) {
    // Quotes toggle and are dropped, and a backslash copies the next character as it is: a"b c"d
    // reads as ab cd, and a\"b reads as a"b. Reading stops at the blank, which is left at `at`.
    bool quoted = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\\') {
            if (++at == text.size()) {
                return false;
            }
            value += text[at];
        } else if (c == '"') {
            quoted = !quoted;
        } else if (IsBlank(c) && !quoted) {
            break;
        } else {
            value += c;
        }
    }
    return !quoted;
}

// Every value is quoted, even one without blanks: a"b becomes "a\"b".
std::string Quoted(std::string_view value) {
    std::string quoted = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace

std::optional<StartupMessage> ParseStartupMessage(std::string_view text) {
    const std::size_t colon = text.find(':');
    // A colon at 0 would give an empty type, which is refused.
    if (colon == std::string_view::npos || colon == 0) {
        return std::nullopt;
    }
    StartupMessage message;
    message.type = std::string(text.substr(0, colon));
    if (std::any_of(message.type.begin(), message.type.end(), IsBlank)) {
        return std::nullopt;
    }
    std::size_t at = colon + 1;
    for (;;) {
        while (at < text.size() && IsBlank(text[at])) {
            ++at;
        }
        // Only blanks left ends the message; "remove:" parses as a message with no keys.
        if (at == text.size()) {
            return message;
        }
        const std::size_t equals = text.find('=', at);
        // A key must be non-empty and followed by '='; a duplicate key keeps its last value.
        if (equals == std::string_view::npos || equals == at) {
            return std::nullopt;
        }
        const std::string key(text.substr(at, equals - at));
        if (std::any_of(key.begin(), key.end(), IsBlank)) {
            return std::nullopt;
        }
        at = equals + 1;
        std::string value;
        if (!ReadValue(text, at, value)) {
            return std::nullopt;
        }
        message.keys[key] = std::move(value);
    }
}

std::string FormatStartupMessage(const StartupMessage& message) {
    std::string text = message.type + ":";
    for (const auto& [key, value] : message.keys) {
        // Each pair is written after one space, so "new:" with no keys stays as it is.
        text += ' ' + key + '=' + Quoted(value);
    }
    return text;
}

std::vector<Piece> SplitIntoPieces(std::string_view text) {
    std::vector<Piece> pieces;
    // The terminating zero belongs to the message, so it always needs room.
    for (std::size_t at = 0; at <= text.size(); at += kPieceSize) {
        Piece piece{};
        // The inner min keeps the subtraction from going below zero on the last round. A text
        // exactly kPieceSize long gives a second, all-zero piece, and an empty text gives one zero
        // piece.
        const std::size_t count = std::min(kPieceSize, text.size() - std::min(at, text.size()));
        std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(at), count, piece.begin());
        pieces.push_back(piece);
    }
    return pieces;
}

std::optional<std::string> PieceAssembler::Add(std::uint32_t sender, bool first,
                                               const Piece& piece) {
    if (first) {
        // Only a first piece can start a text, so later pieces from an unknown sender are dropped.
        pending_[sender].clear();
    }
    const auto found = pending_.find(sender);
    if (found == pending_.end()) {
        return std::nullopt;
    }
    std::string& text = found->second;
    const auto end = std::find(piece.begin(), piece.end(), std::uint8_t{0});
    text.append(piece.begin(), end);
    // A text that grows past kMaxMessageSize is dropped whole, and its remaining pieces are then
    // ignored.
    if (text.size() > kMaxMessageSize) {
        pending_.erase(found);
        return std::nullopt;
    }
    if (end == piece.end()) {
        return std::nullopt;
    }
    std::string whole = std::move(text);
    pending_.erase(found);
    return whole;
}

std::string MakeStartupId() {
    unsigned char bytes[16] = {};
    // The 16 bytes give 32 hex digits after the prefix.
    if (!platform::GetRandomBytes(bytes, sizeof bytes)) {
        // Without the kernel's randomness the clock still tells two starts apart.
        auto ticks = static_cast<std::uint64_t>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count());
        for (unsigned char& byte : bytes) {
            byte = static_cast<unsigned char>(ticks);
            // Rotating right by 8 hands each byte the next byte of ticks, lowest first, so bytes 8
            // to 15 repeat bytes 0 to 7.
            ticks = (ticks >> 8) | (ticks << 56);
        }
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string id = "Launchory-";
    for (const unsigned char byte : bytes) {
        id += kDigits[byte >> 4];
        id += kDigits[byte & 15];
    }
    return id;
}

}  // namespace launcher
