// Sets and unsets environment variables for one test and restores them when the
// test scope ends, also when an assertion fails.
#pragma once

#include <map>
#include <optional>
#include <string>

class EnvGuard {
  public:
    EnvGuard() = default;
    ~EnvGuard();
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

    void Set(const std::string& name, const std::string& value);
    void Unset(const std::string& name);
    // Sets the variable to the value, or unsets it when there is none.
    void Put(const std::string& name, const std::optional<std::string>& value);

  private:
    void Remember(const std::string& name);

    // The value each touched variable had before (nothing: it was not set).
    std::map<std::u16string, std::optional<std::u16string>> saved_;
};
