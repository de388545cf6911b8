// A project file that another program holds without sharing while a conversion works: a
// hold of a moment is waited out on Windows, where virus scanners and indexers make them;
// a longer one stops the run with the message and the cause of today.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "basics/MessageText.h"
#include "platform/files.h"
#include "session/ConversionSession.h"
#include "shell/ResourceLibrary.h"
#include "support/log_recorder.h"
#include "support/message_fixture.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"
#include "tools/fixtures/StoreBuilder.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Another opener that holds a file without sharing from its start for `hold`.
class Holder {
  public:
    Holder(const fs::path& file, milliseconds hold)
        : handle_(platform::OpenFile(file.u16string(), platform::kUpdateExclusive)),
          thread_([this, hold] {
              std::this_thread::sleep_for(hold);
              platform::CloseFile(handle_);
          }) {}
    ~Holder() { thread_.join(); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    bool Holds() const { return handle_ != platform::kInvalidHandle; }

  private:
    platform::Handle handle_;
    std::thread thread_;
};

TEST(HeldFileTest, AConversionWaitsOutAHoldOfAMomentAndStopsAtALongOne) {
    shell::InstallMessageLibrary(ShippedEnglishLibrary(u"VermutaRes.txt"));
    const bool waits = platform::kTriesWhileHeld > 1;
    struct Case {
        const char* name;
        milliseconds hold;
        bool succeeds;
    };
    const Case cases[] = {
        {"200 ms", milliseconds(200), waits},
        {"5 s", milliseconds(waits ? 5000 : 1000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path project = folder.Path() / "Old.mdpj";
        fixtures::MakeVersion4Project(project, 3);
        const TreeSnapshot before = SnapshotTree(project);
        LogRecorder log;
        session::RunOutcome outcome;
        {
            const Holder holder(project / "notes" / "14.vhtb", c.hold);
            ASSERT_TRUE(holder.Holds());
            outcome = session::ConversionSession(log).Convert(project.u16string());
        }
        EXPECT_EQ(outcome.succeeded, c.succeeds);
        if (c.succeeds) {
            EXPECT_TRUE(fs::exists(project / "0.vhpt"));
            continue;
        }
        // Today's message and cause, and the project as it was.
        const std::u16string held = basics::FindMessageText(273).value_or(u"?");
        EXPECT_NE(std::find_if(log.lines.begin(), log.lines.end(),
                               [&](const std::u16string& line) { return line.ends_with(held); }),
                  log.lines.end());
        EXPECT_EQ(SnapshotTree(project), before);
    }
    shell::InstallMessageLibrary(nullptr);
}

}  // namespace
