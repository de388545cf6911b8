// The paths of the files and folders opened through the platform layer's table while a
// recorder of Windows calls lives, so that a call on a handle can be told by its file.
#pragma once

#include <string>

#include "support/system_calls.h"

namespace handle_names {

// Puts an open and a close that name their handles into the table, passing the calls on
// to `saved`, which must outlive their use.
void Install(platform::sys::Table& table, const platform::sys::Table& saved);
// The path that the handle was opened with, as the change log names paths; empty when
// the handle was opened before.
std::string Of(HANDLE handle);
// The same naming for a path given to a call.
std::string Of(const wchar_t* path);

}  // namespace handle_names
