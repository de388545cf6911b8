// The folders this process holds open without sharing (the owner locks), by path
// (internal). Another open of such a folder for writing fails on Windows, even in this
// process, so a flush of its entries goes through the handle that holds it.
#pragma once

#include <string>

#include "platform/win32/windows_api.h"

namespace platform::detail {

void RememberHeldFolder(const std::wstring& path, HANDLE handle);
void ForgetHeldFolder(HANDLE handle);
// The handle that holds the folder, or null when this process holds none by that path.
HANDLE HeldFolder(const std::wstring& path);

}  // namespace platform::detail
