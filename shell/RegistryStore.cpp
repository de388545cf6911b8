/*
 * Locates the settings files from the environment and opens one key of them. RegistryKey::Open
 * picks a single source per call: on Windows the system registry unless a folder is named;
 * elsewhere, for the current user, the Wine prefix's user.reg when our own file is missing, and
 * otherwise our export file. The chosen key's values are copied into the RegistryKey, so later
 * queries never touch the file again.
 */
#include "shell/RegistryStore.h"

#include <cerrno>
#include <cstring>

#include "basics/Trace.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/user_profile.h"
#include "shell/WineRegistryFile.h"
#include "storage/PathStyleRules.h"
#include "storage/Paths.h"

namespace shell {

using basics::TraceMessage;

namespace {

// Adds a separator only when the folder is non-empty and lacks one; an empty folder yields the
// bare name. Example: /home/u and .config give /home/u/.config.
std::u16string Join(std::u16string folder, std::u16string_view name) {
    if (!folder.empty() && !storage::IsPathSeparator(folder.back(), storage::kNativeStyle)) {
        folder += storage::kNativeSeparator;
    }
    return folder += name;
}

enum class FileFormat { Export, Wine };

// The key of the file at `path`; nothing when the file is missing, unreadable or
// malformed, or lacks the key.
std::optional<RegistryValues> ReadFileKey(const std::u16string& path, FileFormat format,
                                          std::u16string_view keyPath) {
    std::string problem;
    const std::optional<RegistryFile> file = format == FileFormat::Wine
                                                 ? LoadWineRegistry(path, &problem)
                                                 : RegistryFile::Load(path, &problem);
    if (!file) {
        // Settings are optional and never reported to the user; a developer may ask.
        TraceMessage(u"settings file %s not used: %hs\n", path, problem);
        return std::nullopt;
    }
    const RegistryValues* values = file->FindKey(keyPath);
    if (values == nullptr) {
        return std::nullopt;
    }
    // A copy, since the parsed file goes away on return.
    return *values;
}

#ifndef _WIN32
// Whether there is no file of ours at `path`. An entry that cannot be examined for another
// reason may well be ours: it is not passed over for the prefix's.
bool OwnFileMissing(const std::u16string& path) {
    // No path means no folder, so there can be no file of ours.
    if (path.empty()) {
        return true;
    }
    if (platform::GetEntryInfo(path)) {
        return false;
    }
    const int error = platform::LastError();
    // Only ENOENT and ENOTDIR count as missing; any other error, such as a permission error, keeps
    // our file in charge, so the prefix is not consulted.
    return error == ENOENT || error == ENOTDIR;
}
#endif

#ifdef _WIN32
// The key as the system's registry holds it now.
std::optional<RegistryValues> ReadSystemRegistryKey(RegistryRoot root,
                                                    std::u16string_view keyPath) {
    // Any root other than CurrentUser maps to the classes root.
    const auto hive = root == RegistryRoot::CurrentUser ? platform::RegistryHive::CurrentUser
                                                        : platform::RegistryHive::ClassesRoot;
    std::optional<std::vector<platform::RegistryValue>> read =
        platform::ReadRegistryKey(hive, keyPath);
    if (!read) {
        return std::nullopt;
    }
    RegistryValues values;
    for (platform::RegistryValue& value : *read) {
        // emplace keeps the first of two names that fold alike.
        values.emplace(RegistryFile::FoldCase(value.name), std::move(value.bytes));
    }
    return values;
}
#endif

}  // namespace

std::u16string_view RegistryRootName(RegistryRoot root) {
    return root == RegistryRoot::CurrentUser ? u"HKEY_CURRENT_USER" : u"HKEY_CLASSES_ROOT";
}

std::u16string RegistryFolder() {
    if (std::optional<std::u16string> folder =
            platform::GetNonEmptyEnvironmentVariable(kRegistryFolderVariable)) {
        return *folder;
    }
#ifdef _WIN32
    // Windows keeps the settings in its registry; files are used only where the variable
    // points to them.
    return {};
#else
    // The base directory rules: XDG_CONFIG_HOME counts only when it is absolute.
    std::optional<std::u16string> config =
        platform::GetNonEmptyEnvironmentVariable(u"XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME counts as unset. Example: XDG_CONFIG_HOME=cfg and HOME=/home/u
    // give /home/u/.config/Varnholt Project.
    if (!config || config->front() != u'/') {
        const std::optional<std::u16string> home =
            platform::GetNonEmptyEnvironmentVariable(u"HOME");
        if (!home) {
            return {};
        }
        config = Join(*home, u".config");
    }
    return Join(*config, kRegistryVendorFolder);
#endif
}

std::u16string RegistryFilePath(RegistryRoot root) {
    const std::u16string folder = RegistryFolder();
    if (folder.empty()) {
        return {};
    }
    return Join(folder, std::u16string(RegistryRootName(root)) + u".reg");
}

std::u16string WineUserRegistryPath() {
#ifdef _WIN32
    return {};
#else
    if (platform::GetNonEmptyEnvironmentVariable(kRegistryFolderVariable)) {
        return {};
    }
    if (const std::optional<std::u16string> prefix =
            platform::GetNonEmptyEnvironmentVariable(kWinePrefixVariable)) {
        // A relative WINEPREFIX gives no path rather than falling back to $HOME/.wine.
        return prefix->front() == u'/' ? Join(*prefix, u"user.reg") : std::u16string();
    }
    const std::optional<std::u16string> home = platform::GetNonEmptyEnvironmentVariable(u"HOME");
    if (!home) {
        return {};
    }
    return Join(Join(*home, u".wine"), u"user.reg");
#endif
}

std::optional<RegistryKey> RegistryKey::Open(RegistryRoot root, std::u16string_view keyPath) {
    const std::u16string path = RegistryFilePath(root);
    std::optional<RegistryValues> values;
    bool fromWinePrefix = false;
#ifdef _WIN32
    values = path.empty() ? ReadSystemRegistryKey(root, keyPath)
                          : ReadFileKey(path, FileFormat::Export, keyPath);
#else
    const std::u16string winePath =
        root == RegistryRoot::CurrentUser ? WineUserRegistryPath() : std::u16string();
    // OwnFileMissing is true for an empty path too, so without a folder the prefix is read; the
    // classes root never reaches the prefix.
    if (!winePath.empty() && OwnFileMissing(path)) {
        values = ReadFileKey(winePath, FileFormat::Wine, keyPath);
        // Set even when the read fails; Open then returns nothing, so the flag is never seen.
        fromWinePrefix = true;
    } else if (!path.empty()) {
        values = ReadFileKey(path, FileFormat::Export, keyPath);
    }
#endif
    // With neither a Wine path nor a folder, values stays empty and Open returns nothing.
    if (!values) {
        return std::nullopt;
    }
    return RegistryKey(std::move(*values), fromWinePrefix);
}

bool RegistryKey::QueryValue(std::u16string_view valueName, std::uint8_t* data,
                             std::uint32_t& size) const {
    const auto value = values_.find(RegistryFile::FoldCase(valueName));
    if (value == values_.end()) {
        return false;
    }
    const auto valueSize = static_cast<std::uint32_t>(value->second.size());
    if (data == nullptr) {
        size = valueSize;
        return true;
    }
    // Example: a 4-byte value queried with size 2 fails and sets size to 4, leaving data
    // untouched.
    if (size < valueSize) {
        size = valueSize;
        return false;
    }
    // An empty vector's data() may be null, and memcpy with a null pointer is undefined even for
    // zero bytes.
    if (valueSize != 0) {
        std::memcpy(data, value->second.data(), valueSize);
    }
    size = valueSize;
    return true;
}

}  // namespace shell
