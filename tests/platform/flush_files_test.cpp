// Flushes of several files made at once: every file is flushed, and the first handle whose
// flush failed is told with its error, whichever it is.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/testing/fault.h"
#include "support/fault_guard.h"
#include "support/temp_folder.h"
#if !defined(_WIN32)
#include <thread>

#include "platform/posix/syscalls.h"
#endif

namespace {

using platform::Call;
using platform::Handle;

class FlushFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < kFiles; ++i) {
            const Handle handle = platform::OpenFile(folder_.U16("f" + std::to_string(i)),
                                                     platform::kCreateExclusive);
            ASSERT_NE(handle, platform::kInvalidHandle);
            std::uint32_t done = 0;
            ASSERT_TRUE(platform::WriteFile(handle, "changed", 7, done));
            handles_.push_back(handle);
        }
    }
    void TearDown() override {
        for (const Handle handle : handles_) {
            platform::CloseFile(handle);
        }
    }

    static constexpr int kFiles = 40;
    TempFolder folder_;
    std::vector<Handle> handles_;
};

TEST_F(FlushFilesTest, EveryFileIsFlushed) {
    EXPECT_EQ(platform::FlushFiles(handles_), handles_.size());
    EXPECT_EQ(platform::FlushFiles({}), 0u);
}

TEST_F(FlushFilesTest, TheFirstFailedFlushIsToldWithItsError) {
    FaultGuard guard;
    struct Case {
        std::int64_t nth;  // the flush that fails, counted from 1
        std::int64_t count;
        std::size_t told;
    };
    for (const Case c :
         {Case{1, 1, 0}, Case{17, 1, 16}, Case{kFiles, 1, kFiles - 1}, Case{5, 30, 4}}) {
        SCOPED_TRACE("flush " + std::to_string(c.nth));
        platform::fault::Reset();
        platform::fault::FailCalls(Call::Sync, EIO, c.nth, c.count);
        EXPECT_EQ(platform::FlushFiles(handles_), c.told);
        EXPECT_EQ(platform::LastError(), EIO);
        EXPECT_EQ(platform::fault::CallsOfFailingKind(), kFiles) << "every file was asked";
    }
}

#if !defined(_WIN32)
// A descriptor that is closed is refused; Windows may hand a closed handle's value out again.
TEST_F(FlushFilesTest, AHandleThatIsNotOpenIsTold) {
    std::vector<Handle> handles = handles_;
    platform::CloseFile(handles[7]);
    handles_.erase(handles_.begin() + 7);
    EXPECT_EQ(platform::FlushFiles(handles), 7u);
    EXPECT_EQ(platform::LastError(), EBADF);
}

// A test's own fsync need not be safe on several threads: it is called in turn, on the
// thread that flushes.
TEST_F(FlushFilesTest, AReplacedFsyncIsCalledInTurnOnTheCallingThread) {
    static std::vector<int> seen;
    static std::vector<std::thread::id> threads;
    seen.clear();
    threads.clear();
    auto& table = platform::sys::Current();
    const auto saved = table.fsync;
    table.fsync = [](int fd) {
        seen.push_back(fd);
        threads.push_back(std::this_thread::get_id());
        return platform::sys::Original().fsync(fd);
    };
    const std::size_t flushed = platform::FlushFiles(handles_);
    table.fsync = saved;

    EXPECT_EQ(flushed, handles_.size());
    std::vector<int> expected;
    for (const Handle handle : handles_) {
        expected.push_back(static_cast<int>(handle));
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(threads, std::vector<std::thread::id>(handles_.size(), std::this_thread::get_id()));
}
#endif

}  // namespace
