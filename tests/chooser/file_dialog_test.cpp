// The Open dialog under the project chooser: its notifications, the type rule, the name
// box, the state each operation needs, and where it opens.
#include "chooser/FileDialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "basics/XeException.h"
#include "chooser_fixture.h"
#include "platform/native_text.h"
#include "shell/RegBase.h"
#include "support/error_capture.h"
#include "support/registry_fixture.h"

using namespace chooser;

namespace {

// Counts the notifications it gets.
class CountingDialog : public FileDialog {
  public:
    using FileDialog::FileDialog;

    int OnInitDialog() override {
        ++counts["init"];
        return FileDialog::OnInitDialog();
    }
    void OnFileNameOK() override { ++counts["file accepted"]; }
    void OnDestroy() override { ++counts["closed"]; }
    void OnSelChanged() override { ++counts["selection"]; }
    void OnFileNameChanged() override { ++counts["name edited"]; }
    void OnFolderChanged() override { ++counts["folder"]; }
    void OnTypeChanged(int filter) override {
        types.push_back(filter);
        FileDialog::OnTypeChanged(filter);
    }

    std::map<std::string, int> counts;
    std::vector<int> types;
};

TEST(FileDialogTest, EachNotificationComesWhenTheUserDoesItsThing) {
    ChooserMessages messages;
    ChooserTree tree;
    CountingDialog dialog(tree.U16("notes.txt").c_str(), nullptr, u"T304");
    dialog.SetFilter(u"Projects|*.mdpj|Text|*.txt||");
    std::map<std::string, int> beforeAccept;
    WhenShown([&](QFileDialog& shown) {
        ClickEntry(shown, "notes.txt");
        DoubleClickEntry(shown, "plain");  // enters it
        auto* box = shown.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QTest::keyClicks(box, "x");
        beforeAccept = dialog.counts;
        // The whole path is put in at once: typing it would let the box's completer in.
        box->setText(QString::fromStdString(tree.Path("notes.txt").string()));
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(beforeAccept["init"], 1);
    EXPECT_GE(beforeAccept["selection"], 1);
    EXPECT_EQ(beforeAccept["folder"], 1);
    EXPECT_GE(beforeAccept["name edited"], 1);
    EXPECT_EQ(beforeAccept["file accepted"], 0);
    EXPECT_EQ(dialog.counts["file accepted"], 1);
    EXPECT_EQ(dialog.counts["closed"], 1);
    EXPECT_EQ(platform::ToUtf8(dialog.GetPathName()), tree.Path("notes.txt").string());
    EXPECT_EQ(dialog.GetFilterIndex(), 1) << "the name's own filter";
}

TEST(FileDialogTest, ATypeChangeGivesTheNameTheNewTypesExtension) {
    ChooserMessages messages;
    ChooserTree tree;
    CountingDialog dialog(tree.U16("*.mdpj").c_str(), nullptr, u"T304");
    dialog.SetFilter(u"Projects|*.mdpj|Text|*.txt|Any|*.*||");
    std::vector<std::u16string> names;
    WhenShown([&](QFileDialog& shown) {
        auto* types = shown.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        dialog.SetFileNameText(u"report.mdpj");
        const auto choose = [&](int index) {
            types->setCurrentIndex(index);
            emit types->textActivated(types->currentText());
        };
        choose(1);
        names.push_back(dialog.GetFileSpec());
        choose(1);  // the same type again: no notification
        choose(2);  // "*.*" gives no extension to take
        names.push_back(dialog.GetFileSpec());
        dialog.SetFileNameText(u"report");
        choose(0);  // a name without an extension keeps it so
        names.push_back(dialog.GetFileSpec());
        shown.reject();
    });
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(dialog.types, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"report.txt", u"report.txt", u"report"}));
}

TEST(FileDialogTest, OperationsNeedTheDialogOpenOrClosed) {
    ChooserMessages messages;
    FileDialog dialog(nullptr, nullptr, nullptr);
    struct Case {
        const char* name;
        std::function<void()> call;
        std::u16string report;
    };
    const std::vector<Case> cases = {
        {"the name box, closed", [&] { dialog.GetFileSpec(); }, u"T256 DbFileDialog(386)"},
        {"the folder, closed", [&] { dialog.GetFolderPath(); }, u"T256 DbFileDialog(420)"},
        {"setting the name box, closed", [&] { dialog.SetFileNameText(u"x"); },
         u"T256 DbFileDialog(448)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Caught(c.call).GetMessage(), c.report);
    }
    dialog.SetFlags(dialog.GetFlags() | kFlagAllowMultiSelect);
    EXPECT_EQ(Caught([&] { dialog.GetPathName(); }).GetMessage(), u"T256 DbFileDialog(349)");
    std::u16string whileOpen;
    WhenShown([&](QFileDialog& shown) {
        std::vector<std::u16string> names;
        whileOpen = Caught([&] { dialog.GetFileNames(names); }).GetMessage();
        shown.reject();
    });
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(whileOpen, u"T256 DbFileDialog(300)");
}

TEST(FileDialogTest, TheNameIsCutToItsCapacity) {
    const std::u16string longName(kFileNameCapacity + 10, u'n');
    FileDialog dialog(longName.c_str(), nullptr, nullptr);
    EXPECT_EQ(dialog.GetPathName().size(), kFileNameCapacity - 1);
    dialog.SetFileName(nullptr);
    EXPECT_EQ(dialog.GetPathName(), u"");
}

TEST(FileDialogTest, UnderWineAnEmptyNameIsABlank) {
    ChooserMessages messages;
    for (const bool wine : {false, true}) {
        SCOPED_TRACE(wine);
        RegistryFixture registry;
        if (wine) {
            registry.WriteClassesRoot(
                "[CLSID\\{3D9E5C21-7A4B-4F08-B6D2-91C4E07A5F3B}]\n\"WineVersion\"=\"8.0\"\n");
        }
        shell::ResetWineAnswerForTesting();
        FileDialog dialog(nullptr, nullptr, nullptr);
        std::u16string box = u"unset";
        WhenShown([&](QFileDialog& shown) {
            dialog.SetFileNameText(u"x");
            dialog.SetFileNameText(nullptr);
            box = dialog.GetFileSpec();
            shown.reject();
        });
        EXPECT_EQ(dialog.DoModal(), 2);
        EXPECT_EQ(box, wine ? u" " : u"");
    }
    shell::ResetWineAnswerForTesting();
}

TEST(FileDialogTest, ItOpensCentredOnTheCursorAndKeepsTheOffsetForAWhile) {
    ChooserMessages messages;
    ChooserTree tree;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::qWait(3100);  // no placement of an earlier test counts any more
    std::vector<QRect> frames;
    std::vector<QPoint> cursors = {screen.center(), screen.center() + QPoint(60, 40)};
    for (const QPoint cursor : cursors) {
        QCursor::setPos(cursor);
        FileDialog dialog(tree.U16("*.mdpj").c_str(), nullptr, nullptr);
        WhenShown([&](QFileDialog& shown) {
            frames.push_back(shown.frameGeometry());
            shown.reject();
        });
        EXPECT_EQ(dialog.DoModal(), 2);
    }
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_LE(std::abs(frames[0].center().x() - cursors[0].x()), 1);
    EXPECT_LE(std::abs(frames[0].center().y() - cursors[0].y()), 1);
    EXPECT_TRUE(screen.contains(frames[0]));
    EXPECT_EQ(frames[1].topLeft(), frames[0].topLeft()) << "opened within 3 seconds";
}

}  // namespace
