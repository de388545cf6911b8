// The read-and-write access test of the entries of one folder gives the answer of the test
// of each entry on its own: the first entry that fails it, and why.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/testing/fault.h"
#include "support/fault_guard.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::Call;

// Four files, a to d, each holding its own name. TearDown gives each file its owner write bit
// back, and the test also calls it between cases to undo the previous read-only file.
class EntryChecksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"a", "b", "c", "d"}) {
            WriteBytes(folder_.Path() / name, name);
        }
    }
    void TearDown() override {
        for (const char* name : {"a", "b", "c", "d"}) {
            fs::permissions(folder_.Path() / name, fs::perms::owner_write, fs::perm_options::add);
        }
    }
    // Removes every write bit, which the cases expect to make the file fail with EACCES.
    void MakeReadOnly(const char* name) {
        fs::permissions(folder_.Path() / name,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }

    TempFolder folder_;
};

TEST_F(EntryChecksTest, TheFirstEntryThatFailsIsToldWithItsCause) {
    struct Case {
        const char* what;
        std::vector<std::u16string> names;
        const char* readOnly;  // made read-only first, or null
        std::size_t failed;
        int error;
    };
    // failed is the index of the first entry that fails, or the number of names when all pass.
    // With c read-only among a, b, c, d the answer is 2; with no names it is 0.
    const std::vector<Case> cases = {
        {"every entry passes", {u"a", u"b", u"c"}, nullptr, 3, 0},
        {"no entry", {}, nullptr, 0, 0},
        {"a read-only file", {u"a", u"b", u"c", u"d"}, "c", 2, EACCES},
        {"the first is read-only", {u"c", u"a"}, "c", 0, EACCES},
        {"a missing entry", {u"a", u"missing", u"b"}, nullptr, 1, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        if (c.readOnly != nullptr) {
            MakeReadOnly(c.readOnly);
        }
        // Clearing the error first means an EACCES or ENOENT seen afterwards was set by this
        // check.
        platform::SetLastError(0);
        EXPECT_EQ(platform::FirstNotReadAndWrite(folder_.U16(), c.names), c.failed);
        if (c.error != 0) {
            EXPECT_EQ(platform::LastError(), c.error);
        }
        // The answer of the test made entry by entry.
        std::size_t oneByOne = 0;
        while (oneByOne < c.names.size() &&
               platform::CanReadAndWrite(folder_.U16() + u"/" + c.names[oneByOne])) {
            ++oneByOne;
        }
        EXPECT_EQ(oneByOne, c.failed);
    }
}

// The first Open fails with EACCES, yet the answer must match the entry-by-entry test: b, made
// read-only, is found at index 1 with EACCES.
TEST_F(EntryChecksTest, AFolderThatCannotBeOpenedIsAnsweredEntryByEntry) {
    FaultGuard guard;
    MakeReadOnly("b");
    platform::fault::FailCalls(Call::Open, EACCES, 1);
    EXPECT_EQ(
        platform::FirstNotReadAndWrite(folder_.U16(), std::vector<std::u16string>{u"a", u"b"}), 1u);
    EXPECT_EQ(platform::LastError(), EACCES);
}

}  // namespace
