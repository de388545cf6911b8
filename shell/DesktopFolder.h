// The user's desktop folder, where the recovery tool puts its copy of a project.
#pragma once

#include <optional>
#include <string>

namespace shell {

// The XDG desktop directory: XDG_DESKTOP_DIR of user-dirs.dirs under $XDG_CONFIG_HOME
// (default ~/.config), else $HOME/Desktop; on Windows, the shell's desktop folder.
// Nothing when it names no existing folder.
std::optional<std::u16string> GetDesktopFolder();

}  // namespace shell
