#include "shell/RegistryStore.h"

#include <cstring>

#include "basics/Trace.h"
#include "platform/environment.h"
#include "platform/user_profile.h"
#include "storage/PathStyleRules.h"
#include "storage/Paths.h"

namespace shell {

using basics::TraceMessage;

namespace {

std::u16string Join(std::u16string folder, std::u16string_view name) {
    if (!folder.empty() && !storage::IsPathSeparator(folder.back(), storage::kNativeStyle)) {
        folder += storage::kNativeSeparator;
    }
    return folder += name;
}

#ifdef _WIN32
// The key as the system's registry holds it now.
std::optional<RegistryValues> ReadSystemRegistryKey(RegistryRoot root,
                                                    std::u16string_view keyPath) {
    const auto hive = root == RegistryRoot::CurrentUser ? platform::RegistryHive::CurrentUser
                                                        : platform::RegistryHive::ClassesRoot;
    std::optional<std::vector<platform::RegistryValue>> read =
        platform::ReadRegistryKey(hive, keyPath);
    if (!read) {
        return std::nullopt;
    }
    RegistryValues values;
    for (platform::RegistryValue& value : *read) {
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

std::optional<RegistryKey> RegistryKey::Open(RegistryRoot root, std::u16string_view keyPath) {
    const std::u16string path = RegistryFilePath(root);
    if (path.empty()) {
#ifdef _WIN32
        if (std::optional<RegistryValues> values = ReadSystemRegistryKey(root, keyPath)) {
            return RegistryKey(std::move(*values));
        }
#endif
        return std::nullopt;
    }
    std::string problem;
    const std::optional<RegistryFile> file = RegistryFile::Load(path, &problem);
    if (!file) {
        // Settings are optional and never reported to the user; a developer may ask.
        TraceMessage(u"settings file %s not used: %hs\n", path, problem);
        return std::nullopt;
    }
    const RegistryValues* values = file->FindKey(keyPath);
    if (values == nullptr) {
        return std::nullopt;
    }
    return RegistryKey(*values);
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
    if (size < valueSize) {
        size = valueSize;
        return false;
    }
    if (valueSize != 0) {
        std::memcpy(data, value->second.data(), valueSize);
    }
    size = valueSize;
    return true;
}

}  // namespace shell
