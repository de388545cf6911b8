// A call that the operating system interrupts (EINTR) is made again inside the platform
// layer, so no caller loops on its own; a fault that a test plans is reported, not retried.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/files.h"
#include "platform/posix/syscalls.h"
#include "platform/testing/fault.h"
#include "support/fault_guard.h"
#include "support/temp_folder.h"

namespace {

// Makes the first `count` reads report an interruption before any byte moved.
class InterruptedReads {
  public:
    explicit InterruptedReads(int count) : saved_(platform::sys::Current().read) {
        real_ = saved_;
        left_ = count;
        made_ = 0;
        platform::sys::Current().read = [](int fd, void* buffer, size_t size) -> ssize_t {
            ++made_;
            if (left_ > 0) {
                --left_;
                errno = EINTR;
                return -1;
            }
            return real_(fd, buffer, size);
        };
    }
    ~InterruptedReads() { platform::sys::Current().read = saved_; }
    InterruptedReads(const InterruptedReads&) = delete;
    InterruptedReads& operator=(const InterruptedReads&) = delete;

    int Made() const { return made_; }

  private:
    static inline ssize_t (*real_)(int, void*, size_t) = nullptr;
    static inline int left_ = 0;
    static inline int made_ = 0;
    ssize_t (*saved_)(int, void*, size_t);
};

class InterruptedCallTest : public ::testing::Test {
  protected:
    InterruptedCallTest() {
        WriteBytes(folder_.Path() / "a.bin", "0123456789");
        file_ = platform::OpenFile(folder_.U16("a.bin"), platform::kReadShared);
    }
    ~InterruptedCallTest() override { platform::CloseFile(file_); }

    TempFolder folder_;
    platform::Handle file_ = platform::kInvalidHandle;
};

TEST_F(InterruptedCallTest, AnInterruptedReadIsMadeAgain) {
    ASSERT_NE(file_, platform::kInvalidHandle);
    const InterruptedReads interrupted(3);
    char buffer[16] = {};
    std::uint32_t done = 0;
    EXPECT_TRUE(platform::ReadFile(file_, buffer, sizeof buffer, done));
    EXPECT_EQ(std::string(buffer, done), "0123456789");
    // Three interruptions, the read of the ten bytes, and the read that finds the end.
    EXPECT_EQ(interrupted.Made(), 5);
}

TEST_F(InterruptedCallTest, APlannedInterruptionIsReportedOnce) {
    ASSERT_NE(file_, platform::kInvalidHandle);
    FaultGuard guard;
    platform::fault::FailCalls(platform::Call::Read, EINTR);
    char buffer[4] = {};
    std::uint32_t done = 0;
    EXPECT_FALSE(platform::ReadFile(file_, buffer, sizeof buffer, done));
    EXPECT_EQ(platform::LastError(), EINTR);
    EXPECT_EQ(platform::fault::CallCount(), 1);
}

}  // namespace
