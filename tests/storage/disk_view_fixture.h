// What the differential tests of the view of the disk (storage/DiskView.h) share: a tree
// as a file system shows it, and the answers of the steps done on one.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "storage/File.h"
#include "storage/FileSystem.h"
#include "support/tree_snapshot.h"

// The tree below `root` as `files` shows it, read through that file system alone.
TreeSnapshot Picture(storage::FileSystem& files, const std::filesystem::path& root);

// What an operation answered: "ok", or "failed" with the error.
std::string Answer(bool done, const storage::FileSystem& files);

std::u16string At(const std::filesystem::path& root, const char* relative);

// Opens, and notes the answer; the file stays open for the steps after it.
void OpenStep(storage::File& file, const std::filesystem::path& root, const char* path,
              const platform::OpenMode& mode, std::vector<std::string>& trace);
