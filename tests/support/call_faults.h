// Faults that a plan by call number cannot express, made by replacing entries of the
// platform layer's table: a call that fails only on one file, and a size that promises
// more than the file holds. The same on both systems; each object puts the table back.
#pragma once

#include <string>

#include "platform/calls.h"

// Makes the nth call of one kind on the open file whose path ends with `suffix` (with '/'
// between names) fail with EIO: a status call (FileStat), a write or a cut (Truncate).
class FailingCallOnFile {
  public:
    FailingCallOnFile(platform::Call kind, std::string suffix, int nth);
    ~FailingCallOnFile();
    FailingCallOnFile(const FailingCallOnFile&) = delete;
    FailingCallOnFile& operator=(const FailingCallOnFile&) = delete;

    // Whether the nth call came.
    static bool Delivered();
};

// Makes the status call by path (LinkStat) on every path that ends with `suffix` fail
// with EIO.
class UnexaminableEntry {
  public:
    explicit UnexaminableEntry(std::string suffix);
    ~UnexaminableEntry();
    UnexaminableEntry(const UnexaminableEntry&) = delete;
    UnexaminableEntry& operator=(const UnexaminableEntry&) = delete;
};

// Makes every status call on an open file (FileStat) report `extra` bytes more than the
// file holds, as when the file shrinks between the size and the read.
class SizeThatPromisesMore {
  public:
    explicit SizeThatPromisesMore(int extra);
    ~SizeThatPromisesMore();
    SizeThatPromisesMore(const SizeThatPromisesMore&) = delete;
    SizeThatPromisesMore& operator=(const SizeThatPromisesMore&) = delete;
};

namespace call_faults_detail {
// What the helpers share: the suffix, the calls left to the nth and the path test.
struct Plan {
    std::string suffix;
    int left = 0;
    int extra = 0;
};
Plan& Current();
bool EndsWithSuffix(const std::string& path);
// True for the nth call on a matching path, counting down.
bool Hit(const std::string& path);
}  // namespace call_faults_detail
