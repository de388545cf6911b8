// The owner lock keeps every other opener of P/.own out for as long as it is held.
#include "storage/OwnerLock.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "support/temp_folder.h"

using namespace storage;

namespace {

TEST(OwnerLockTest, OneHolderAtATime) {
    TempFolder project;
    std::filesystem::create_directory(project.Path() / ".own");
    EXPECT_EQ(OwnerFolderOf(project.U16()), project.U16(".own"));

    OwnerLock first;
    ASSERT_TRUE(first.Take(project.U16()));
    EXPECT_TRUE(first.IsHeld());
    OwnerLock second;
    EXPECT_FALSE(second.Take(project.U16()));
    EXPECT_FALSE(second.IsHeld());
    // Any other program's exclusive open of the folder is refused too.
    EXPECT_EQ(platform::OpenFile(project.U16(".own"), platform::kHoldFolder),
              platform::kInvalidHandle);

    first.Release();
    EXPECT_FALSE(first.IsHeld());
    EXPECT_TRUE(second.Take(project.U16()));
}

TEST(OwnerLockTest, AProjectWithoutOwnerFolderCannotBeLocked) {
    TempFolder project;
    OwnerLock lock;
    EXPECT_FALSE(lock.Take(project.U16()));
    EXPECT_FALSE(lock.IsHeld());
}

TEST(OwnerLockTest, TheLockEndsWithItsObject) {
    TempFolder project;
    std::filesystem::create_directory(project.Path() / ".own");
    {
        OwnerLock held;
        ASSERT_TRUE(held.Take(project.U16()));
    }
    OwnerLock next;
    EXPECT_TRUE(next.Take(project.U16()));
}

}  // namespace
