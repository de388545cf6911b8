// A folder held without sharing, as the owner lock holds a project's owner folder: it
// keeps out every other holder and any rename or removal of it, while its holder lists
// it, writes in it and flushes its entries. The same on every system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/files.h"
#include "support/temp_folder.h"

namespace {

class HeldFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(temp_.Path() / "own");
        held_ = platform::OpenFile(Own(), platform::kHoldFolder);
        ASSERT_NE(held_, platform::kInvalidHandle) << platform::LastError();
    }
    void TearDown() override {
        if (held_ != platform::kInvalidHandle) {
            platform::CloseFile(held_);
        }
    }
    std::u16string Own(const char16_t* name = nullptr) const {
        std::u16string path = temp_.U16("own");
        return name == nullptr ? path : path + u"/" + name;
    }

    TempFolder temp_;
    platform::Handle held_ = platform::kInvalidHandle;
};

TEST_F(HeldFolderTest, KeepsOutAnotherHolderARenameAndARemoval) {
    EXPECT_EQ(platform::OpenFile(Own(), platform::kHoldFolder), platform::kInvalidHandle);
    EXPECT_EQ(platform::LastError(), EBUSY);
    EXPECT_FALSE(platform::MoveFile(Own(), temp_.U16("moved")));
    EXPECT_EQ(platform::LastError(), EBUSY);
    EXPECT_FALSE(platform::RemoveFolder(Own()));
    EXPECT_EQ(platform::LastError(), EBUSY);
    EXPECT_TRUE(std::filesystem::is_directory(temp_.Path() / "own"));

    platform::CloseFile(held_);
    held_ = platform::OpenFile(Own(), platform::kHoldFolder);
    EXPECT_NE(held_, platform::kInvalidHandle) << "a released folder can be held again";
}

TEST_F(HeldFolderTest, ItsHolderWritesListsAndFlushesInIt) {
    const platform::Handle file = platform::OpenFile(Own(u"record"), platform::kCreateExclusive);
    ASSERT_NE(file, platform::kInvalidHandle) << platform::LastError();
    std::uint32_t done = 0;
    EXPECT_TRUE(platform::WriteFile(file, "abc", 3, done));
    EXPECT_TRUE(platform::FlushFile(file));
    EXPECT_TRUE(platform::CloseFile(file));
    EXPECT_TRUE(platform::SyncFolder(Own())) << platform::LastError();
    EXPECT_TRUE(platform::MoveFile(Own(u"record"), Own(u"renamed")));

    platform::FolderSearch search;
    ASSERT_TRUE(search.Start(Own(u"*"))) << platform::LastError();
    std::vector<std::u16string> names;
    platform::FolderEntry entry;
    while (search.Next(entry)) {
        names.push_back(entry.name);
    }
    EXPECT_FALSE(search.Failed());
    EXPECT_NE(std::find(names.begin(), names.end(), u"renamed"), names.end());
    EXPECT_TRUE(platform::DeleteFile(Own(u"renamed")));
}

// Its holder flushes it whichever way its path is written: relative to the current
// folder, with a trailing separator or, where names do not tell case apart, in another case.
TEST_F(HeldFolderTest, ItsHolderFlushesItByAnyOfItsPaths) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(temp_.Path());
    std::vector<std::u16string> paths = {u"own", u"./own", Own() + u"/"};
#ifdef _WIN32
    paths.push_back(u"OWN");
    paths.push_back(temp_.U16("Own"));
#endif
    for (const std::u16string& path : paths) {
        EXPECT_TRUE(platform::SyncFolder(path))
            << std::filesystem::path(path) << ": " << platform::LastError();
    }
    std::filesystem::current_path(before);
}

}  // namespace
