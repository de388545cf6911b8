// Files held for a moment by another program (a virus scanner, the search indexer, a sync
// client): on Windows an open, a rename or a delete is tried again for about two seconds;
// the owner lock never waits, and access that is denied for good (a read-only file, a
// folder) is not waited for. Elsewhere every call is tried once.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/testing/fault.h"
#include "support/fault_guard.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class HeldRetryTest : public ::testing::Test {
  protected:
    HeldRetryTest() {
        fs::create_directories(temp_.Path() / "folder");
        WriteFile("file");
        WriteFile("existing");
    }
    void WriteFile(const char* name) const { std::ofstream(temp_.Path() / name) << name; }
    std::u16string Path(const char* name) const { return temp_.U16(name); }

    TempFolder temp_;
};

struct HeldCall {
    const char* name;
    platform::Call kind;
    std::function<bool()> call;
};

TEST_F(HeldRetryTest, ACallThatABriefHoldRefusesIsTriedAgain) {
    const auto path = [this](const char* name) { return Path(name); };
    const std::vector<HeldCall> calls = {
        {"open", platform::Call::Open,
         [&] {
             const platform::Handle handle =
                 platform::OpenFile(path("file"), platform::kUpdateExclusive);
             return handle != platform::kInvalidHandle && platform::CloseFile(handle);
         }},
        {"rename", platform::Call::Rename,
         [&] { return platform::MoveFile(path("file"), path("moved")); }},
        {"replace", platform::Call::Replace,
         [&] { return platform::ReplaceFile(path("file"), path("existing")); }},
        {"delete", platform::Call::Unlink, [&] { return platform::DeleteFile(path("file")); }},
    };
    for (const HeldCall& c : calls) {
        // Held for fewer tries than there are, and for all of them.
        for (int held = 1; held <= platform::kTriesWhileHeld; ++held) {
            SCOPED_TRACE(std::string(c.name) + ", held for " + std::to_string(held) + " tries");
            WriteFile("file");
            fs::remove(temp_.Path() / "moved");
            FaultGuard guard;
            platform::fault::FailCalls(c.kind, EBUSY, 1, held);
            const bool done = c.call();
            const int error = platform::LastError();
            const bool freed = held < platform::kTriesWhileHeld;
            EXPECT_EQ(done, freed);
            EXPECT_EQ(platform::fault::CallsOfFailingKind(), freed ? held + 1 : held);
            if (!freed) {
                EXPECT_EQ(error, EBUSY) << "a long hold fails as it always did";
            }
        }
    }
}

TEST_F(HeldRetryTest, TheOwnerLockIsRefusedAtOnce) {
    FaultGuard guard;
    platform::fault::FailCalls(platform::Call::Open, EBUSY);
    EXPECT_EQ(platform::OpenFile(Path("folder"), platform::kHoldFolder), platform::kInvalidHandle);
    EXPECT_EQ(platform::LastError(), EBUSY);
    EXPECT_EQ(platform::fault::CallsOfFailingKind(), 1);
}

TEST_F(HeldRetryTest, AccessDeniedForGoodIsNotWaitedFor) {
    WriteFile("read-only");
    fs::permissions(temp_.Path() / "read-only", fs::perms::owner_write, fs::perm_options::remove);
    struct Case {
        const char* name;
        int tries;
    };
    const std::vector<Case> cases = {
        {"file", platform::kTriesWhileHeld},  // access denied by another opener, as Windows says
        {"read-only", 1},
        {"folder", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FaultGuard guard;
        platform::fault::FailCalls(platform::Call::Open, EACCES);
        EXPECT_EQ(platform::OpenFile(Path(c.name), platform::kReadShared),
                  platform::kInvalidHandle);
        EXPECT_EQ(platform::fault::CallsOfFailingKind(), c.tries);
    }
    fs::permissions(temp_.Path() / "read-only", fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
