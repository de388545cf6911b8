/*
 * Finds the user's desktop folder: GetDesktopFolder takes the config folder from XDG_CONFIG_HOME
 * or $HOME/.config, reads its user-dirs.dirs with ReadTextFile and lets DesktopFromUserDirs pick
 * the desktop line, falling back to $HOME/Desktop. A result counts only if it is an existing
 * folder.
 */
#include "shell/DesktopFolder.h"

#include <string_view>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/native_text.h"
#include "storage/UtilFile.h"

namespace {

// Unset and set-but-empty variables both come back as nothing, so callers need only test for
// presence.
std::optional<std::u16string> NonEmptyVariable(std::u16string_view name) {
    auto value = platform::GetEnvironmentVariable(name);
    if (!value || value->empty()) {
        return std::nullopt;
    }
    return value;
}

// The whole content of a small text file; nothing when it cannot be read.
std::optional<std::string> ReadTextFile(const std::u16string& path) {
    const platform::Handle file =
        platform::OpenFile(path, platform::kGenericRead, platform::kShareRead,
                           platform::kOpenExisting, platform::kAttributeNormal);
    if (file == platform::kInvalidHandle) {
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    std::uint32_t done = 0;
    // Reading stops when ReadFile returns false or reads nothing, or once the text holds at least
    // 2^20 bytes; what was read so far is returned either way.
    while (platform::ReadFile(file, buffer, sizeof buffer, done) && done > 0 &&
           text.size() < (1u << 20)) {
        text.append(buffer, done);
    }
    platform::CloseFile(file);
    return text;
}

// XDG_DESKTOP_DIR="$HOME/Desktop" or an absolute path; other forms are ignored.
std::optional<std::u16string> DesktopFromUserDirs(const std::string& text,
                                                  const std::u16string& home) {
    constexpr std::string_view kKey = "XDG_DESKTOP_DIR=\"";
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string_view line(text.data() + at, end - at);
        // Steps past the newline; on a last line without one this passes the end and ends the
        // loop.
        at = end + 1;
        // The size test leaves room for a closing quote apart from the key's own opening quote.
        if (!line.starts_with(kKey) || line.size() < kKey.size() + 1 || line.back() != '"') {
            continue;
        }
        std::string_view value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
        std::u16string folder;
        // Example: with home "/home/u", the value $HOME/Desktop loses its five-character prefix
        // and becomes "/home/u/Desktop".
        if (value.starts_with("$HOME")) {
            if (home.empty()) {
                continue;
            }
            folder = home;
            value.remove_prefix(5);
        } else if (!value.starts_with('/')) {
            continue;
        }
        folder += platform::FromNative(value);
        return folder;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::u16string> GetDesktopFolder() {
    const std::optional<std::u16string> home = NonEmptyVariable(u"HOME");
    std::optional<std::u16string> configHome = NonEmptyVariable(u"XDG_CONFIG_HOME");
    if (!configHome && home) {
        configHome = JoinPath(*home, u".config");
    }
    std::optional<std::u16string> desktop;
    if (configHome) {
        if (const auto text = ReadTextFile(JoinPath(*configHome, u"user-dirs.dirs"))) {
            desktop = DesktopFromUserDirs(*text, home.value_or(u""));
        }
    }
    if (!desktop && home) {
        desktop = JoinPath(*home, u"Desktop");
    }
    if (!desktop || GetPathKind(*desktop) != PathFolder) {
        return std::nullopt;
    }
    return desktop;
}
