#include "support/env_guard.h"

#include "platform/environment.h"
#include "platform/native_text.h"

namespace {

// Names and values are given as the system's bytes (UTF-8 on Windows), and kept as the
// system's UTF-16 text, so that a value that was there comes back as it was.
std::u16string Text(const std::string& bytes) {
    return platform::FromNative(bytes);
}

}  // namespace

EnvGuard::~EnvGuard() {
    for (const auto& [name, value] : saved_) {
        platform::SetEnvironmentVariable(name, value);
    }
}

void EnvGuard::Remember(const std::string& name) {
    const std::u16string text = Text(name);
    if (!saved_.contains(text)) {
        saved_[text] = platform::GetEnvironmentVariable(text);
    }
}

void EnvGuard::Set(const std::string& name, const std::string& value) {
    Remember(name);
    platform::SetEnvironmentVariable(Text(name), Text(value));
}

void EnvGuard::Put(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        Set(name, *value);
    } else {
        Unset(name);
    }
}

void EnvGuard::Unset(const std::string& name) {
    Remember(name);
    platform::SetEnvironmentVariable(Text(name), std::nullopt);
}
