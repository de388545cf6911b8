/*
 * Finds the user's desktop folder on POSIX systems. user-dirs.dirs is looked up in
 * XDG_CONFIG_HOME, or in HOME/.config when that variable gives nothing, and its XDG_DESKTOP_DIR
 * line names the folder. Without a usable line, HOME/Desktop is taken instead. The result is
 * returned only if it exists as a folder.
 */
#include "shell/DesktopFolder.h"

#include <string_view>

#include "platform/environment.h"
#include "platform/native_text.h"
#include "storage/SmallFile.h"
#include "storage/UtilFile.h"

namespace shell {

using storage::GetPathKind;
using storage::JoinPath;
using storage::PathFolder;
using storage::ReadSmallFile;

namespace {

// The folder list is a few lines; anything near this size is not one.
constexpr std::uint32_t kMaxUserDirsSize = 1u << 20;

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
        at = end + 1;
        // The size test rejects a line that is just XDG_DESKTOP_DIR=" with no closing quote of its
        // own. Lines with leading blanks do not match, and the first usable line wins.
        if (!line.starts_with(kKey) || line.size() < kKey.size() + 1 || line.back() != '"') {
            continue;
        }
        std::string_view value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
        std::u16string folder;
        // "$HOME/Desktop" becomes home followed by "/Desktop". With no home, such a line is
        // skipped and a later line may still be used.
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
    const std::optional<std::u16string> home = platform::GetNonEmptyEnvironmentVariable(u"HOME");
    std::optional<std::u16string> configHome =
        platform::GetNonEmptyEnvironmentVariable(u"XDG_CONFIG_HOME");
    if (!configHome && home) {
        configHome = JoinPath(*home, u".config");
    }
    std::optional<std::u16string> desktop;
    if (configHome) {
        const std::u16string list = JoinPath(*configHome, u"user-dirs.dirs");
        if (const auto text = ReadSmallFile(list, kMaxUserDirsSize, nullptr)) {
            // An empty home makes DesktopFromUserDirs skip the $HOME lines.
            desktop = DesktopFromUserDirs(*text, home.value_or(u""));
        }
    }
    if (!desktop && home) {
        desktop = JoinPath(*home, u"Desktop");
    }
    // Only the chosen path is tested: a named folder that does not exist gives nothing and does
    // not fall back to HOME/Desktop.
    if (!desktop || GetPathKind(*desktop) != PathFolder) {
        return std::nullopt;
    }
    return desktop;
}

}  // namespace shell
