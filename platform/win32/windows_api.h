// <windows.h> for the Win32 platform layer (internal), without the macros that would
// rename our own functions: DeleteFile, MoveFile, CopyFile, GetEnvironmentVariable ...
// are names of the platform layer's API, and each Win32 call is made by its W name.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#include <shlobj.h>

#undef CopyFile
#undef CreateFile
#undef DeleteFile
#undef GetCurrentDirectory
#undef GetEnvironmentVariable
#undef SetEnvironmentVariable
#undef GetFileAttributes
#undef MoveFile
#undef RemoveDirectory
#undef CreateDirectory
#undef GetModuleFileName
#undef CreateProcess
#undef FindFirstFileEx
#undef FindNextFile
#undef ReplaceFile
#undef GetFileAttributesEx
#undef GetDiskFreeSpace
#undef GetFreeSpace
#undef GetVolumePathName
#undef SetFileAttributes
#undef CopyFileEx
#undef MoveFileEx
#undef WriteConsole
#undef RegOpenKeyEx
#undef RegEnumValue
#undef SHGetFolderPath
