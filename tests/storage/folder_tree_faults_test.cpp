// Every platform call of a folder-tree operation is made to fail in turn. For the call
// that fails, its kind decides the expected result where the kind alone decides it;
// in every case the invariants of the operation must hold and a clean call afterwards
// must put things right.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/testing/fault.h"
#include "storage/UtilFile.h"
#include "support/fault_guard.h"
#include "support/platform_call_log.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"

using namespace storage;

namespace fs = std::filesystem;
using platform::Call;

namespace {

const std::string kProbe = ".~~check~~access~~";

struct FaultCase {
    const char* name;
    // Builds the fixture in an empty temporary folder.
    std::function<void(const fs::path&)> build;
    // Runs the operation on the fixture.
    std::function<bool(const TempFolder&)> run;
    // Kinds of call whose failure must make the operation fail ...
    std::set<Call> mustFail;
    // ... and kinds whose failure cannot change a successful outcome. A kind in
    // neither set may go either way (the same kind serves steps that matter and
    // steps that do not); the invariants then decide.
    std::set<Call> cannotMatter;
    // Checks what must hold after a run with the given result, then repairs with a
    // clean call and checks that too.
    std::function<void(const TempFolder&, const TreeSnapshot& before, bool result)> check;
};

// Names the case in test names and failure messages.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

void MakeOutside(const fs::path& root) {
    WriteBytes(root / "outside" / "secret.txt", "outside");
    WriteBytes(root / "outside" / "deep" / "more.txt", "more outside");
}

// A small tree with files, nested folders and links (one to a folder outside).
void MakeTree(const fs::path& folder, const fs::path& root) {
    WriteBytes(folder / "a.txt", "alpha");
    WriteBytes(folder / "sub" / "b.bin", std::string("\0\1\2\3", 4));
    WriteBytes(folder / "sub" / "deeper" / "c.txt", std::string(3000, 'c'));
    fs::create_symlink("a.txt", folder / "to-a");
    fs::create_directory_symlink(root / "outside", folder / "sub" / "to-outside");
}

TreeSnapshot Without(TreeSnapshot tree, const std::string& prefix) {
    std::erase_if(tree, [&](const auto& item) { return item.first.rfind(prefix, 0) == 0; });
    return tree;
}

std::set<Call> AllKindsBut(std::initializer_list<Call> except) {
    std::set<Call> kinds;
    for (int i = 0; i < static_cast<int>(Call::Count); ++i) {
        kinds.insert(static_cast<Call>(i));
    }
    for (const Call call : except) {
        kinds.erase(call);
    }
    return kinds;
}

const FaultCase kCases[] = {
    {
        "CopyFolderTree",
        [](const fs::path& root) {
            MakeOutside(root);
            MakeTree(root / "source", root);
        },
        [](const TempFolder& temp) {
            return CopyFolderTree(temp.U16("source"), temp.U16("target/copy"));
        },
        // Closing a copied file and testing whether a link's target name is taken
        // can fail without harm; closing a written file cannot.
        AllKindsBut({Call::Close, Call::CloseFolder, Call::LinkStat}),
        {Call::CloseFolder},
        [](const TempFolder& temp, const TreeSnapshot& before, bool result) {
            const TreeSnapshot source = SnapshotTree(temp.Path() / "source");
            const TreeSnapshot copy = SnapshotTree(temp.Path() / "target" / "copy");
            // The source and everything outside are never changed.
            EXPECT_EQ(Without(SnapshotTree(temp.Path()), "target"), before);
            if (result) {
                EXPECT_EQ(copy, source);
            } else {
                // No half-copied file: whatever arrived is an exact copy.
                for (const auto& [path, entry] : copy) {
                    ASSERT_TRUE(source.contains(path)) << path;
                    if (entry.kind != TreeEntry::Kind::Folder) {
                        EXPECT_EQ(entry, source.at(path)) << path;
                    }
                }
            }
            EXPECT_TRUE(CopyFolderTree(temp.U16("source"), temp.U16("target/copy")));
            EXPECT_EQ(SnapshotTree(temp.Path() / "target" / "copy"), source);
        },
    },
    {
        "DeleteFolderTree",
        [](const fs::path& root) {
            MakeOutside(root);
            MakeTree(root / "doomed", root);
        },
        [](const TempFolder& temp) { return DeleteFolderTree(temp.U16("doomed")); },
        AllKindsBut({Call::Open, Call::Close, Call::CloseFolder}),
        // Holding an entry for the moment of its removal is a courtesy to other
        // programs; an entry that cannot be opened for it is removed all the same.
        {Call::Open, Call::Close, Call::CloseFolder},
        [](const TempFolder& temp, const TreeSnapshot& before, bool result) {
            const TreeSnapshot now = SnapshotTree(temp.Path());
            // Nothing outside the folder is touched; entries that stay are unchanged.
            EXPECT_EQ(Without(now, "doomed"), Without(before, "doomed"));
            for (const auto& [path, entry] : now) {
                ASSERT_TRUE(before.contains(path)) << path;
                EXPECT_EQ(entry, before.at(path)) << path;
            }
            EXPECT_EQ(fs::exists(fs::symlink_status(temp.Path() / "doomed")), !result);
            if (!result) {
                EXPECT_TRUE(DeleteFolderTree(temp.U16("doomed")));
            }
            EXPECT_FALSE(fs::exists(fs::symlink_status(temp.Path() / "doomed")));
            EXPECT_EQ(SnapshotTree(temp.Path()), Without(before, "doomed"));
        },
    },
    {
        "CanWriteToFolder",
        [](const fs::path& root) { WriteBytes(root / "folder" / "data.txt", "data"); },
        [](const TempFolder& temp) { return CanWriteToFolder(temp.U16("folder")); },
        // An open serves both the probe file (it matters) and the hold taken for a
        // removal (it does not); a close that reports a failure still releases the file.
        AllKindsBut({Call::Open, Call::Close}),
        {},
        [](const TempFolder& temp, const TreeSnapshot& before, bool) {
            // A probe leaves nothing behind, whether it succeeds or fails.
            EXPECT_EQ(SnapshotTree(temp.Path()), before);
            EXPECT_TRUE(CanWriteToFolder(temp.U16("folder")));
            EXPECT_EQ(SnapshotTree(temp.Path()), before);
        },
    },
    {
        "CanWriteToFolder with a leftover probe folder",
        [](const fs::path& root) {
            WriteBytes(root / "folder" / "data.txt", "data");
            WriteBytes(root / "folder" / kProbe / "inner" / "x.txt", "left behind");
        },
        [](const TempFolder& temp) { return CanWriteToFolder(temp.U16("folder")); },
        AllKindsBut({Call::Open, Call::Close, Call::CloseFolder}),
        {Call::CloseFolder},
        [](const TempFolder& temp, const TreeSnapshot& before, bool result) {
            const TreeSnapshot clean = Without(before, "folder/" + kProbe);
            if (result) {
                EXPECT_EQ(SnapshotTree(temp.Path()), clean);
            }
            EXPECT_TRUE(CanWriteToFolder(temp.U16("folder")));
            EXPECT_EQ(SnapshotTree(temp.Path()), clean);
        },
    },
};

class FolderTreeFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FolderTreeFaultTest, EveryFailingCallLeavesASoundState) {
    const FaultCase& c = GetParam();
    FaultGuard faults;

    // The clean run: how many calls, and of which kind each one is.
    std::vector<Call> calls;
    {
        TempFolder temp;
        c.build(temp.Path());
        PlatformCallLog log;
        platform::fault::Reset();
        ASSERT_TRUE(c.run(temp));
        ASSERT_EQ(static_cast<std::size_t>(platform::fault::CallCount()), log.Calls().size());
        calls = log.Calls();
    }
    ASSERT_FALSE(calls.empty());

    for (std::size_t n = 1; n <= calls.size(); ++n) {
        const Call failed = calls[n - 1];
        SCOPED_TRACE(testing::Message() << "call " << n << " of " << calls.size() << ": "
                                        << platform::CallName(failed));
        TempFolder temp;
        c.build(temp.Path());
        const TreeSnapshot before = SnapshotTree(temp.Path());

        platform::fault::Reset();
        platform::fault::FailNthCall(static_cast<std::int64_t>(n), EIO);
        const bool result = c.run(temp);
        const bool delivered = platform::fault::Delivered();
        platform::fault::Reset();
        ASSERT_TRUE(delivered);

        if (c.mustFail.contains(failed)) {
            EXPECT_FALSE(result);
        }
        if (c.cannotMatter.contains(failed)) {
            EXPECT_TRUE(result);
        }
        // Only a close that fails may leave its file open;
        // release it so that its lock does not outlive the case.
        const std::size_t leaked = CloseFilesOpenIn(temp.Path());
        if (failed != Call::Close) {
            EXPECT_EQ(leaked, 0u);
        }
        c.check(temp, before, result);
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, FolderTreeFaultTest, ::testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                             std::string name = info.param.name;
                             std::erase_if(name, [](char ch) { return !std::isalnum(ch); });
                             return name;
                         });

}  // namespace
