// Reading a small file whole: all of it, or nothing and the reason.
#include "storage/SmallFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/testing/fault.h"
#include "support/call_faults.h"
#include "support/fault_guard.h"
#include "support/platform_call_log.h"
#include "support/temp_folder.h"

using namespace storage;

namespace {

// Each test gets its own folder holding an 18-byte file ("line one\n" plus "line two\n"), an empty
// file and a subfolder.
class SmallFileTest : public ::testing::Test {
  protected:
    SmallFileTest() {
        WriteBytes(folder_.Path() / "a.txt", "line one\nline two\n");
        WriteBytes(folder_.Path() / "empty.txt", "");
        std::filesystem::create_directory(folder_.Path() / "folder");
    }
    TempFolder folder_;
};

TEST_F(SmallFileTest, ReadsAWholeFile) {
    std::string problem = "untouched";
    // A successful read leaves `problem` as it was, and a null `problem` is accepted.
    EXPECT_EQ(ReadSmallFile(folder_.U16("a.txt"), 100, &problem), "line one\nline two\n");
    EXPECT_EQ(ReadSmallFile(folder_.U16("empty.txt"), 0, nullptr), "");
    EXPECT_EQ(ReadSmallFile(folder_.U16("a.txt"), 18, nullptr), "line one\nline two\n")
        << "a file of exactly the limit is read";
    EXPECT_EQ(problem, "untouched");
}

TEST_F(SmallFileTest, GivesNothingAndTheReasonWhenItCannotReadAll) {
    struct Case {
        const char* name;
        std::string file;
        std::uint32_t maxSize;
        // `nth` picks which call of that kind fails, counted from 1.
        platform::Call failing;  // Call::Count: no fault
        std::int64_t nth;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"missing", "none.txt", 100, platform::Call::Count, 0, "cannot be opened"},
        {"a folder", "folder", 100, platform::Call::Count, 0, "cannot be opened"},
        {"one byte over the limit", "a.txt", 17, platform::Call::Count, 0, "is too large"},
        {"the open fails", "a.txt", 100, platform::Call::Open, 1, "cannot be opened"},
        // The open examines the file first; the second status call reads its size.
        {"the size cannot be read", "a.txt", 100, platform::Call::FileStat, 2, "its size"},
        {"the read fails", "a.txt", 100, platform::Call::Read, 1, "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FaultGuard guard;
        if (c.failing != platform::Call::Count) {
            platform::fault::FailCalls(c.failing, EIO, c.nth);
        }
        std::string problem;
        EXPECT_FALSE(ReadSmallFile(folder_.U16(c.file), c.maxSize, &problem).has_value());
        // rfind at position 0 only checks that the message begins with the reason, so the message
        // may carry more after it.
        EXPECT_EQ(problem.rfind(c.reason, 0), 0u) << problem;
        // Checks that a failed read leaves no file open in the folder.
        EXPECT_EQ(FilesOpenIn(folder_.Path()), std::vector<std::string>{}) << "the file is closed";
    }
}

TEST_F(SmallFileTest, AFileShorterThanItsSizeIsNoWholeFile) {
    // The status call reports 23 bytes for the 18-byte file. That is under the limit, so the read
    // ends early, and the whole message must match.
    const SizeThatPromisesMore shrinking(5);
    std::string problem;
    EXPECT_FALSE(ReadSmallFile(folder_.U16("a.txt"), 100, &problem).has_value());
    EXPECT_EQ(problem, "was cut short while it was read");
}

}  // namespace
