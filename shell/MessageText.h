// The numbered message texts of the running program, read from the language library
// that start-up installs.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "shell/ResourceLibrary.h"

// Makes `library` the source of every message text (null: no texts at all).
void InstallMessageLibrary(std::shared_ptr<const ResourceLibrary> library);

// The text of `number`; throws XeMissingTextError when the library lacks it.
std::u16string LoadMessageText(unsigned number);

// The text of `number`, or nothing when the library lacks it.
std::optional<std::u16string> FindMessageText(unsigned number);
