// vermuta --console interrupted as a terminal's Ctrl+C interrupts it, in the middle of a
// large conversion: it stops where it safely can, undoes its changes and ends with the
// status of a stopped run.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/native_text.h"
#include "platform/process.h"
#include "platform/testing/child.h"
#include "shell/ConsoleMode.h"
#include "support/child_wait.h"
#include "support/message_fixture.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"
#include "tools/fixtures/StoreBuilder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(ConvertSignalTest, AnInterruptedConversionUndoesItselfAndEndsAsStopped) {
    TempFolder folder;
    const fs::path project = folder.Path() / "Big.mdpj";
    fixtures::MakeVersion4Project(project, 1000000);
    const TreeSnapshot before = SnapshotTree(project);
    const std::u16string program = TestBinFolder() + u"/vermuta";
    const auto child = platform::StartProcess(
        program, {program, u"--console", ToU16(project)}, {u"LANG=C", u"LC_ALL=C"},
        {ToU16(folder.Path()), ToU16(folder.Path() / "out"), ToU16(folder.Path() / "err")});
    ASSERT_TRUE(child.has_value());
    // In the middle: once the run has written the record of what it changes.
    const fs::path record = project / ".own" / "Vermuta.patching";
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (!fs::exists(record) && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(fs::exists(record)) << "the conversion never began";
    ASSERT_TRUE(platform::testing::InterruptProcess(*child));

    const platform::ChildStatus status = WaitForChild(*child, 120s);
    ASSERT_EQ(status.state, platform::ChildState::Exited);
    EXPECT_EQ(status.code, shell::kExitStopped);
    EXPECT_EQ(SnapshotTree(project), before);
    const std::string out = ReadBytes(folder.Path() / "out");
    EXPECT_NE(out.find("> The conversion was stopped."), std::string::npos) << out;
}

}  // namespace
