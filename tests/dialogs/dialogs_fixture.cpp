/*
 * Implements the shared helpers of the dialog tests and the test program's entry point.
 * EnglishTexts installs a message library for its lifetime and removes it when destroyed, while
 * Text and LogLines read that library and a window's log box back as UTF-16. WhenModalShows polls
 * the active modal window every 10 ms and acts on the first one that matches. A 20-second fallback
 * closes a matching window still open and fails the test. Both timers go into Watches, and the
 * listener that main appends deletes them when each test ends.
 */
#include "dialogs_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "basics/MessageText.h"
#include "chooser/QtText.h"
#include "dialogs/LogBox.h"
#include "dialogs/RunWindow.h"
#include "platform/testing/fault.h"
#include "shell/ResourceLibrary.h"

EnglishTexts::EnglishTexts(std::u16string_view fileName, const LibraryChanges& changes) {
    shell::InstallMessageLibrary(ShippedEnglishLibrary(fileName, changes));
}

// Installing null removes the library, so a later test does not see this test's texts or changes.
EnglishTexts::~EnglishTexts() {
    shell::InstallMessageLibrary(nullptr);
}

std::u16string Text(unsigned number) {
    // A number the library lacks gives "(missing)", so a comparison fails with readable text
    // instead of an empty optional.
    return basics::FindMessageText(number).value_or(u"(missing)");
}

std::vector<std::u16string> LogLines(const QWidget& window) {
    std::vector<std::u16string> lines;
    // A window with no child named logBox gives an empty list.
    if (auto* box = window.findChild<dialogs::LogBox*>(QStringLiteral("logBox"))) {
        for (const QString& line : box->Lines()) {
            lines.push_back(chooser::FromQt(line));
        }
    }
    return lines;
}

void WaitForRunEnd(const dialogs::RunWindow& window) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.IsRunning(); }, 60000))
        << "the run did not end";
    // Handles what the end of the run posted before the test looks at the window.
    QCoreApplication::processEvents();
}

bool WaitUntilRunPaused() {
    return QTest::qWaitFor([] { return platform::fault::WaitUntilPaused(0.01); }, 30000);
}

namespace {

// The timers of the running test; they end with it, so that none acts in a later test.
std::vector<QPointer<QTimer>>& Watches() {
    static std::vector<QPointer<QTimer>> watches;
    return watches;
}

class EndWatchesWithTheTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (const QPointer<QTimer>& timer : Watches()) {
            // QPointer is null for a timer already deleted, and deleting null does nothing, so
            // every recorded timer can be passed here.
            delete timer.data();
        }
        Watches().clear();
    }
};

}  // namespace

void WhenModalShows(const std::string& name, const std::function<bool(QWidget&)>& matches,
                    const std::function<void(QWidget&)>& action) {
    auto* timer = new QTimer;
    Watches().emplace_back(timer);
    QObject::connect(timer, &QTimer::timeout, [timer, matches, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !matches(*modal)) {
            return;
        }
        // Stopped before the action, which runs inside the modal loop, so that the same timer
        // cannot act on a window twice.
        timer->stop();
        action(*modal);
    });
    timer->start(10);
    // A window the action left open is closed, so that no test hangs.
    auto* fallback = new QTimer;
    Watches().emplace_back(fallback);
    fallback->setSingleShot(true);
    QObject::connect(fallback, &QTimer::timeout, [name, matches] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && matches(*modal)) {
            ADD_FAILURE() << name << " was still open";
            modal->close();
        }
    });
    fallback->start(20000);
}

void Click(QWidget& window, const char* name) {
    auto* button = window.findChild<QAbstractButton*>(QString::fromLatin1(name));
    // An ASSERT in a void helper returns only from Click; the calling test goes on.
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

int main(int argc, char** argv) {
    // The tests need no display: Qt draws into memory.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The application must exist before any widget is made or any test runs.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EndWatchesWithTheTest);
    return RUN_ALL_TESTS();
}
