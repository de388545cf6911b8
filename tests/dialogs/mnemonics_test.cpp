// The keyboard in every language: each button and each label of a field in the windows has
// an underlined letter of its own within its window, Alt and that letter works it, and
// the default button looks apart from the one that has the focus.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRect>
#include <QSignalSpy>
#include <QTest>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "chooser/QtText.h"
#include "dialogs/ConversionWindow.h"
#include "dialogs/DialogTexts.h"
#include "dialogs/ProgramIcon.h"
#include "dialogs/RecoveryWindow.h"
#include "dialogs/TextDialog.h"
#include "dialogs_fixture.h"
#include "platform/native_text.h"
#include "shell/ResourceLibrary.h"
#include "support/env_guard.h"
#include "support/temp_folder.h"

using dialogs::Program;

namespace {

struct Library {
    unsigned language;
    Program program;
    const char16_t* fileName;
};
void PrintTo(const Library& library, std::ostream* out) {
    *out << library.language << (library.program == Program::Salvane ? " Salvane" : " Vermuta");
}

// What carries a mnemonic: a button, or a label that names a field.
struct Control {
    QString name;
    QString text;
};

std::vector<Control> ControlsOf(const QWidget& window) {
    std::vector<Control> controls;
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        controls.push_back({button->objectName(), button->text()});
    }
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->buddy() != nullptr) {
            controls.push_back(
                {QStringLiteral("label of ") + label->buddy()->objectName(), label->text()});
        }
    }
    return controls;
}

// Every control has exactly one mnemonic, and no two share one.
void ExpectOwnMnemonics(const std::string& window, const std::vector<Control>& controls) {
    SCOPED_TRACE(window);
    ASSERT_FALSE(controls.empty());
    std::map<QKeySequence, QString> taken;
    for (const Control& control : controls) {
        SCOPED_TRACE(control.name.toStdString() + ": " + control.text.toStdString());
        const QKeySequence key = QKeySequence::mnemonic(control.text);
        EXPECT_FALSE(key.isEmpty()) << "no mnemonic";
        EXPECT_EQ(control.text.count(u'&') - control.text.count(QStringLiteral("&&")) * 2, 1)
            << "one '&' only";
        if (!key.isEmpty()) {
            const auto [where, added] = taken.emplace(key, control.name);
            EXPECT_TRUE(added) << "shared with " << where->second.toStdString();
        }
    }
}

// How much of an image is drawn dark: text, mostly.
int DarkPixels(const QImage& image) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            dark += qGray(image.pixel(x, y)) < 96 ? 1 : 0;
        }
    }
    return dark;
}

// Whether the fonts at hand draw a text in bold any heavier than plain: an offscreen
// platform given one folder of fonts may have no bold face, and draws both alike.
bool BoldDrawsHeavier(QFont font, const QString& text) {
    const auto ink = [&text](const QFont& face) {
        QImage image(200, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(face);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, text);
        painter.end();
        return DarkPixels(image);
    };
    font.setBold(false);
    const int plain = ink(font);
    font.setBold(true);
    return ink(font) > plain;
}

class MnemonicsTest : public ::testing::TestWithParam<Library> {
  protected:
    MnemonicsTest() {
        std::string problem;
        std::optional<shell::ResourceLibrary> library = shell::ResourceLibrary::Load(
            ShippedLibraryPath(GetParam().language, GetParam().fileName), &problem);
        EXPECT_TRUE(library.has_value()) << problem;
        if (library) {
            shell::InstallMessageLibrary(
                std::make_shared<const shell::ResourceLibrary>(std::move(*library)));
        }
        env_.Set("HOME", (temp_.Path() / "home").string());
    }
    ~MnemonicsTest() override { shell::InstallMessageLibrary(nullptr); }

    std::unique_ptr<dialogs::RunWindow> MainWindow(int autoStart = 0) const {
        if (GetParam().program == Program::Salvane) {
            return std::make_unique<dialogs::RecoveryWindow>(autoStart, u"", 0);
        }
        return std::make_unique<dialogs::ConversionWindow>();
    }

    TempFolder temp_;
    EnvGuard env_;
};

TEST_P(MnemonicsTest, EveryControlOfEveryWindowHasAMnemonicOfItsOwn) {
    ExpectOwnMnemonics("main window", ControlsOf(*MainWindow()));
    if (GetParam().program == Program::Salvane) {
        // Not shown: it would start recovering at once.
        ExpectOwnMnemonics("main window, given a project", ControlsOf(*MainWindow(1)));
    }
    const QIcon icon = dialogs::ProgramIcon(GetParam().program);
    ExpectOwnMnemonics("about box", ControlsOf(dialogs::AboutBox(icon, nullptr)));
    ExpectOwnMnemonics("initial message", ControlsOf(dialogs::InitialMessage(icon)));
    // The question when the window is closed during a run, and the boxes after a run.
    ExpectOwnMnemonics("stop question", {{"stop", dialogs::MessageText(dialogs::kStopButton)},
                                         {"go on", dialogs::MessageText(dialogs::kGoOnButton)}});
    ExpectOwnMnemonics("error box",
                       {{"ok", dialogs::DialogText(dialogs::kAboutTemplate, dialogs::kOkButton)}});
}

TEST_P(MnemonicsTest, AltAndTheLetterWorksTheControl) {
    const auto window = MainWindow();
    window->show();
    auto* path = window->findChild<QLineEdit*>(QStringLiteral("pathField"));
    path->setText(chooser::ToQt(ToU16(temp_.Path() / "Missing.mdpj")));
    for (const Control& control : ControlsOf(*window)) {
        SCOPED_TRACE(control.name.toStdString());
        const QKeySequence key = QKeySequence::mnemonic(control.text);
        ASSERT_FALSE(key.isEmpty());
        // Back from the window the last control opened.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        auto* button = window->findChild<QAbstractButton*>(control.name);
        if (button == nullptr) {
            // The label moves the focus to its field.
            window->findChild<QWidget*>(QStringLiteral("logBox"))->setFocus();
            QTest::keyClick(window.get(), key[0].key(), Qt::AltModifier);
            EXPECT_EQ(QApplication::focusWidget(), path);
            continue;
        }
        if (!button->isVisible()) {
            continue;  // shown only during a run, or after one
        }
        const bool opensWindow = control.name == QStringLiteral("browseButton") ||
                                 control.name == QStringLiteral("aboutButton");
        if (opensWindow) {
            WhenModalShows(
                "the window the button opens", [](QWidget&) { return true; },
                [](QWidget& shown) { shown.close(); });
        }
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::keyClick(window.get(), key[0].key(), Qt::AltModifier);
        // A mnemonic presses the button visibly: the click comes a moment later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 1; }));
        WaitForRunEnd(*window);
    }
    EXPECT_FALSE(LogLines(*window).empty()) << "the start button was worked";
}

TEST_P(MnemonicsTest, TheDefaultButtonLooksApartFromTheFocusedOne) {
    const auto window = MainWindow();
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* path = window->findChild<QLineEdit*>(QStringLiteral("pathField"));
    path->setText(QStringLiteral("x"));
    auto* start = window->findChild<QPushButton*>(QStringLiteral("startButton"));
    auto* browse = window->findChild<QPushButton*>(QStringLiteral("browseButton"));
    ASSERT_TRUE(start->isDefault());
    if (!BoldDrawsHeavier(start->font(), start->text())) {
        GTEST_SKIP() << "the fonts here have no bold face";
    }
    // The two buttons with one text, so that only their roles differ: the browse button
    // reached with Tab, as a user does (the style draws the focus only for the keyboard's).
    browse->setText(start->text());
    browse->setFixedSize(start->size());
    path->setFocus();
    QTest::keyClick(path, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), browse);
    ASSERT_TRUE(start->isDefault()) << "the focus does not take the default";
    QTest::qWait(20);
    // Styles outline both alike, or draw a focus frame around the text: the text alone is
    // compared, in the band that the default button's text takes.
    QRect band(QPoint(0, 0), QFontMetrics(start->font()).size(Qt::TextShowMnemonic, start->text()));
    band.moveCenter(start->rect().center());
    const int defaultInk = DarkPixels(start->grab().toImage().copy(band));
    const int focusedInk = DarkPixels(browse->grab().toImage().copy(band));
    EXPECT_GT(defaultInk, focusedInk * 21 / 20) << defaultInk << " against " << focusedInk;
}

INSTANTIATE_TEST_SUITE_P(Languages, MnemonicsTest,
                         ::testing::Values(Library{1033, Program::Salvane, u"SalvaneRes.txt"},
                                           Library{1033, Program::Vermuta, u"VermutaRes.txt"},
                                           Library{1031, Program::Salvane, u"SalvaneRes.txt"},
                                           Library{1031, Program::Vermuta, u"VermutaRes.txt"},
                                           Library{1041, Program::Salvane, u"SalvaneRes.txt"},
                                           Library{1041, Program::Vermuta, u"VermutaRes.txt"}),
                         [](const auto& info) {
                             return std::string(info.param.program == Program::Salvane
                                                    ? "Salvane"
                                                    : "Vermuta") +
                                    std::to_string(info.param.language);
                         });

}  // namespace
