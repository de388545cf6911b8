// Helpers of the path tests: a scratch folder on disk, the process's current folder
// held for one test, and the check of an error raised by the path helpers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include "basics/Failure.h"
#include "basics/FormatString.h"
#include "basics/MessageNumbers.h"
#include "support/message_fixture.h"

namespace pathtest {

// An absolute path written in POSIX form ("/a/b/") as the system writes it: on Windows on
// drive C: with its own separator ("C:\\a\\b\\").
inline std::u16string Native(std::u16string_view posixPath) {
    std::u16string path(posixPath);
#ifdef _WIN32
    std::replace(path.begin(), path.end(), u'/', u'\\');
    path.insert(0, u"C:");
#endif
    return path;
}

// ASCII text as UTF-16.
inline std::u16string Wide(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

// Error 256 reads "<source>(<line>)" while a test holds this, so that the test can
// tell where an error was raised.
class UtilFileErrorTexts : public ScopedTestMessages {
  public:
    UtilFileErrorTexts() : ScopedTestMessages({{basics::msg::kInternalError, u"%hs(%d)"}}) {}
};

// Runs `call` and checks that it raised error 256 of "UtilFile" at `line`.
template <typename Call>
void ExpectUtilFileError(Call&& call, int line) {
    try {
        call();
        ADD_FAILURE() << "nothing raised; expected UtilFile(" << line << ")";
    } catch (const basics::Failure& error) {
        EXPECT_EQ(error.Message(), static_cast<int>(basics::msg::kInternalError));
        EXPECT_EQ(error.Report(), basics::FormatString(u"UtilFile(%d)", line));
    }
}

// A fresh folder below the system's temporary folder, removed with all it holds.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("quorvel-paths-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code error;
        // Folders made read-only by a test must become writable to be emptied.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
             it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_directory(error) && !it->is_symlink(error)) {
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, error);
            }
        }
        std::filesystem::remove_all(path_, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::u16string Text() const { return path_.u16string(); }
    // The scratch folder, the separator and `relative`.
    std::u16string Text(std::u16string_view relative) const {
        return Text() + u'/' + std::u16string(relative);
    }

  private:
    std::filesystem::path path_;
};

// Changes the process's current folder for one test and restores it afterwards.
class CurrentFolderGuard {
  public:
    CurrentFolderGuard() : saved_(std::filesystem::current_path()) {}
    ~CurrentFolderGuard() {
        std::error_code error;
        std::filesystem::current_path(saved_, error);
    }
    CurrentFolderGuard(const CurrentFolderGuard&) = delete;
    CurrentFolderGuard& operator=(const CurrentFolderGuard&) = delete;

  private:
    std::filesystem::path saved_;
};

}  // namespace pathtest
