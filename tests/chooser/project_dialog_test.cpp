// The project chooser, driven as a user drives it: double clicks, typed names, a selection
// without opening, cancel, the icons it shows; in the recovery tool's configuration
// (marker 0.vhpt, refusing projects marked 0.vhtb only) and the converter's (0.vhtb, then
// 0.vhpt).
#include "chooser/ProjectDialog.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "chooser/ProjectIcon.h"
#include "chooser_fixture.h"
#include "platform/native_text.h"
#include "support/env_guard.h"
#include "support/error_capture.h"

using namespace chooser;

namespace {

namespace fs = std::filesystem;

// This converts a UTF-16 path to UTF-8 so it can be compared with std::filesystem's string().
std::string Utf8(const std::u16string& text) {
    return platform::ToUtf8(text);
}

// The recovery tool's chooser, or the converter's.
struct Configuration {
    // Used by PrintTo and by the test-name generator, so it must be a valid test-name part.
    const char* name;
    // The file whose presence makes a folder a project.
    const char16_t* marker;
    // A further marker that also makes a project; null when there is none.
    const char16_t* secondMarker;
    // Folders marked by this file alone are refused; null when nothing is refused. g.mdpj holds it
    // too, yet it is chosen in both configurations.
    const char16_t* refusedMarker;
};
// googletest calls PrintTo to print a parameter in failure messages, so a failure names the
// configuration instead of dumping raw bytes.
void PrintTo(const Configuration& configuration, std::ostream* out) {
    *out << configuration.name;
}

// In this configuration e.mdpj, which holds only 0.vhtb, is refused.
constexpr Configuration kSalvane{"Salvane", u"0.vhpt", nullptr, u"0.vhtb"};
// In this configuration e.mdpj is a project, through its 0.vhtb.
constexpr Configuration kVermuta{"Vermuta", u"0.vhtb", u"0.vhpt", nullptr};
// This is passed both as the refusal text's number and as the text ChooserMessages leaves out.
// With the texts installed, the refusal box reads "T-Convert".
constexpr unsigned kRefusalText = 4011;

// The picture an icon shows at the size of the list's entries.
QImage Picture(const QIcon& icon) {
    // Icons are compared through their 16-pixel pictures, since QImage equality compares pixels
    // while QIcon has no equality of its own.
    return icon.pixmap(16).toImage();
}

// Every TEST_P below runs once with each configuration, which makes it the current parameter.
class ProjectDialogTest : public ::testing::TestWithParam<Configuration> {
  protected:
    // A chooser that starts in the tree with the project pattern.
    std::unique_ptr<ProjectDialog> Dialog(const std::string& start = "*.mdpj") {
        return Dialog(tree_.U16(start));
    }
    std::unique_ptr<ProjectDialog> Dialog(const std::u16string& start) {
        // The arguments are the start name, the configuration's marker, a null owner and the title
        // T304, which the controls test expects as the window title.
        auto dialog =
            std::make_unique<ProjectDialog>(start.c_str(), GetParam().marker, nullptr, u"T304");
        // For the recovery tool's configuration this passes null, which means no second marker.
        dialog->SetSecondMarker(GetParam().secondMarker);
        // For the converter's configuration the refused marker is null, so it refuses nothing.
        dialog->RefuseProjectsMarkedBy(GetParam().refusedMarker, kRefusalText);
        return dialog;
    }
    // The second marker is the one field that tells the two configurations apart in behaviour.
    bool IsVermuta() const { return GetParam().secondMarker != nullptr; }

    // Declared before tree_, so the texts are installed before the tree is made and removed only
    // after the tree is gone.
    ChooserMessages messages_;
    ChooserTree tree_;
};

TEST_P(ProjectDialogTest, OpeningAProjectFolderChoosesIt) {
    struct Case {
        const char* entry;
        bool forSalvane;  // e.mdpj holds the version-4 marker only
    };
    const std::vector<Case> cases = {{"a.mdpj", true}, {"g.mdpj", true}, {"e.mdpj", false}};
    for (const Case& c : cases) {
        // In the recovery tool's configuration e.mdpj is refused rather than chosen, which is
        // tested on its own below.
        if (!IsVermuta() && !c.forSalvane) {
            continue;
        }
        SCOPED_TRACE(c.entry);
        const auto dialog = Dialog();
        WhenShown([&](QFileDialog& shown) { DoubleClickEntry(shown, c.entry); });
        // The chosen path is the project folder itself, not the marker file inside it.
        EXPECT_EQ(dialog->DoModal(), 1);
        EXPECT_EQ(Utf8(dialog->GetPathName()), tree_.Path(c.entry).string());
    }
}

// None of these is a project: b has no marker, c and h differ in the extension's case, d's marker
// is a folder, f's marker is a link, and plain is plain. Double clicking enters each one.
TEST_P(ProjectDialogTest, FoldersThatAreNoProjectsAreEntered) {
    for (const std::string entry : {"b.mdpj", "c.MDPJ", "d.mdpj", "f.mdpj", "h.MDPJ", "plain"}) {
        SCOPED_TRACE(entry);
        const auto dialog = Dialog();
        QString shown;
        WhenShown([&](QFileDialog& open) {
            DoubleClickEntry(open, QString::fromStdString(entry));
            // If the double click closed the dialog by choosing, shown stays empty and the
            // comparison below fails, so the test never rejects a dialog that is already closed.
            if (open.isVisible()) {
                shown = ShownFolder(open);
                open.reject();
            }
        });
        EXPECT_EQ(dialog->DoModal(), 2);
        EXPECT_EQ(shown.toStdString(), tree_.Path(entry).string()) << "the folder is entered";
    }
}

TEST_P(ProjectDialogTest, TypingAProjectsNameAndPressingEnterChoosesIt) {
    const auto dialog = Dialog();
    WhenShown([](QFileDialog& shown) { TypeNameAndEnter(shown, "a.mdpj"); });
    EXPECT_EQ(dialog->DoModal(), 1);
    EXPECT_EQ(Utf8(dialog->GetPathName()), tree_.Path("a.mdpj").string());

    // A second dialog checks the other case: a typed name of a folder that is not a project enters
    // it.
    const auto ordinary = Dialog();
    QString shown;
    WhenShown([&](QFileDialog& open) {
        TypeNameAndEnter(open, "plain");
        shown = ShownFolder(open);
        open.reject();
    });
    EXPECT_EQ(ordinary->DoModal(), 2);
    EXPECT_EQ(shown.toStdString(), tree_.Path("plain").string());
}

TEST_P(ProjectDialogTest, SelectingAProjectPutsItsNameIntoTheNameBox) {
    const auto dialog = Dialog();
    std::vector<QString> boxes;
    WhenShown([&](QFileDialog& shown) {
        for (const char* entry : {"a.mdpj", "b.mdpj", "e.mdpj", "plain"}) {
            ClickEntry(shown, entry);
            boxes.push_back(NameBoxText(shown));
        }
        shown.reject();
    });
    EXPECT_EQ(dialog->DoModal(), 2) << "a selection alone chooses nothing";
    // A folder that is no project leaves the box as it was.
    const QString e = IsVermuta() ? "e.mdpj" : "a.mdpj";
    EXPECT_EQ(boxes, (std::vector<QString>{"a.mdpj", "a.mdpj", e, e}));
    // Selecting alone changes nothing that is returned: after cancelling, the start pattern comes
    // back.
    EXPECT_EQ(dialog->GetPathName(), tree_.U16("*.mdpj")) << "cancelled: the name it was given";
}

// A start inside a project climbs out of it. With a.mdpj/inner.mdpj, both folders are projects, so
// the start climbs past both to the root. With e.mdpj/data, the converter's configuration stays in
// data, while the recovery tool's climbs to the root because e.mdpj is refused.
TEST_P(ProjectDialogTest, ADialogGivenANameInsideAProjectStartsInTheFolderThatHoldsIt) {
    struct Case {
        std::string start;
        std::string salvane;  // the folder shown, relative to the tree
        std::string vermuta;
    };
    const std::vector<Case> cases = {
        {"a.mdpj/*.mdpj", "", ""},
        {"a.mdpj/inner.mdpj/*.mdpj", "", ""},
        {"e.mdpj/*.mdpj", "", ""},  // refused by the one, a project to the other
        {"e.mdpj/data/*.mdpj", "", "e.mdpj/data"},
        {"g.mdpj/*.mdpj", "", ""},
        {"h.MDPJ/*.mdpj", "h.MDPJ", "h.MDPJ"},
        {"plain/*.mdpj", "plain", "plain"},
        {"b.mdpj/x.mdpj", "b.mdpj", "b.mdpj"},
        {"c.MDPJ/*.mdpj", "c.MDPJ", "c.MDPJ"},
        {"d.mdpj/*.mdpj", "d.mdpj", "d.mdpj"},
        {"f.mdpj/*.mdpj", "f.mdpj", "f.mdpj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const auto dialog = Dialog(c.start);
        QString shown;
        WhenShown([&](QFileDialog& open) {
            shown = ShownFolder(open);
            open.reject();
        });
        EXPECT_EQ(dialog->DoModal(), 2);
        const std::string& expected = IsVermuta() ? c.vermuta : c.salvane;
        // The expected relative path is joined with '/', so it is made preferred to match the
        // shown folder's native spelling.
        EXPECT_EQ(shown.toStdString(), expected.empty()
                                           ? tree_.Root().string()
                                           : tree_.Path(expected).make_preferred().string());
    }
}

TEST_P(ProjectDialogTest, CancelGivesTwo) {
    const auto dialog = Dialog();
    WhenShown([](QFileDialog& shown) { shown.reject(); });
    EXPECT_EQ(dialog->DoModal(), 2);
}

TEST_P(ProjectDialogTest, ALinkToAProjectChoosesTheProjectItLeadsTo) {
    const auto dialog = Dialog();
    WhenShown([](QFileDialog& shown) { DoubleClickEntry(shown, "l.mdpj"); });
    EXPECT_EQ(dialog->DoModal(), 1);
    // canonical follows the link, because the chosen path is expected to be the project the link
    // leads to, not the link's own path.
    EXPECT_EQ(Utf8(dialog->GetPathName()), fs::canonical(tree_.Path("l.mdpj")).string());
}

TEST_P(ProjectDialogTest, TheControlsShowTheTextsOfTheLanguageLibrary) {
    const auto dialog = Dialog();
    QString title;
    std::vector<QString> labels;
    QString openAfterFolder;
    WhenShown([&](QFileDialog& shown) {
        title = shown.windowTitle();
        for (const auto label : {QFileDialog::Accept, QFileDialog::Reject, QFileDialog::FileName,
                                 QFileDialog::FileType, QFileDialog::LookIn}) {
            labels.push_back(shown.labelText(label));
        }
        labels.push_back(OpenButtonText(shown));
        // Selecting a folder does not change the Open button's text.
        ClickEntry(shown, "plain");
        openAfterFolder = OpenButtonText(shown);
        shown.reject();
    });
    EXPECT_EQ(dialog->DoModal(), 2);
    // The title comes from the fourth constructor argument, not from the installed texts.
    EXPECT_EQ(title, "T304");
    EXPECT_EQ(labels, (std::vector<QString>{"T-Open", "T-Cancel", "T-Name", "T-Type", "T-Folder",
                                            "T-Open"}));
    EXPECT_EQ(openAfterFolder, "T-Open");
}

TEST_P(ProjectDialogTest, EnteringAFolderIsTracedWhileQuorvelTraceIsSet) {
    // The expected trace is the handler's name, then the entered folder's path, then a space.
    const std::string line = "ProjectDialog::OnFolderChanged " + tree_.Path("plain").string() + " ";
    for (const std::optional<std::string>& trace :
         {std::optional<std::string>("1"), std::optional<std::string>()}) {
        SCOPED_TRACE(trace ? "set" : "unset");
        EnvGuard environment;
        // An empty optional unsets the variable, so the second pass checks that nothing is
        // written.
        environment.Put("QUORVEL_TRACE", trace);
        const auto dialog = Dialog();
        WhenShown([](QFileDialog& shown) {
            DoubleClickEntry(shown, "plain");
            shown.reject();
        });
        // Capturing starts right before DoModal, because entering the folder happens inside the
        // modal loop.
        testing::internal::CaptureStderr();
        EXPECT_EQ(dialog->DoModal(), 2);
        const std::string written = testing::internal::GetCapturedStderr();
        // The printed output is shown on failure, to show what was written instead.
        EXPECT_EQ(written.find(line) != std::string::npos, trace.has_value()) << written;
    }
}

TEST_P(ProjectDialogTest, ProjectFoldersShowTheProjectIcon) {
    const QImage project = Picture(ProjectIcon());
    struct Case {
        const char* entry;
        bool salvane;  // shows the project icon in Salvane's chooser
        bool vermuta;
    };
    const std::vector<Case> cases = {
        {"a.mdpj", true, true},   {"g.mdpj", true, true},   {"e.mdpj", false, true},
        {"b.mdpj", false, false}, {"c.MDPJ", false, false}, {"d.mdpj", false, false},
        {"f.mdpj", false, false}, {"h.MDPJ", false, false}, {"plain", false, false},
#ifndef _WIN32
        {"l.mdpj", true, true},  // a link to a project
#endif
    };
    // The second run starts where the first ended, in the folder Qt begins to list as soon
    // as its window is made, before the chooser gives it the icons.
    for (const int run : {1, 2}) {
        SCOPED_TRACE(run);
        const auto dialog = Dialog();
        std::vector<bool> shownAsProject;
        bool detailViewAlike = false;
        WhenShown([&](QFileDialog& shown) {
            for (const Case& c : cases) {
                // EntryIndex waits until the entry is listed, so the index is valid before its
                // icon is read.
                const QModelIndex index = EntryIndex(shown, c.entry);
                const auto icon = [&] {
                    return Picture(index.data(Qt::DecorationRole).value<QIcon>());
                };
                if (IsVermuta() ? c.vermuta : c.salvane) {
                    // A project icon can come after the entry is first listed, so this waits for
                    // it. qWaitFor gives false if it never comes in time.
                    shownAsProject.push_back(QTest::qWaitFor([&] { return icon() == project; }));
                    continue;
                }
                // The icon is final once the entry's details are in: its type then shows.
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return !index.siblingAtColumn(2).data().toString().isEmpty(); }));
                shownAsProject.push_back(icon() == project);
            }
            const auto* list = shown.findChild<QAbstractItemView*>(QStringLiteral("listView"));
            const auto* details = shown.findChild<QAbstractItemView*>(QStringLiteral("treeView"));
            // One model shared by both views means the detail view gets the same project icons
            // without its own handling.
            detailViewAlike = list->model() == details->model();
            shown.reject();
        });
        EXPECT_EQ(dialog->DoModal(), 2);
        std::vector<bool> expected;
        for (const Case& c : cases) {
            expected.push_back(IsVermuta() ? c.vermuta : c.salvane);
        }
        EXPECT_EQ(shownAsProject, expected);
        EXPECT_TRUE(detailViewAlike) << "the detail view shows the same entries";
    }
}

// The generator names each instantiation after the configuration, so the two runs show as Salvane
// and Vermuta.
INSTANTIATE_TEST_SUITE_P(Programs, ProjectDialogTest, ::testing::Values(kSalvane, kVermuta),
                         [](const auto& info) { return std::string(info.param.name); });

// Salvane's chooser, which refuses the projects of the version-4 store.
class RefusingDialogTest : public ::testing::Test {
  protected:
    std::unique_ptr<ProjectDialog> Dialog() {
        auto dialog = std::make_unique<ProjectDialog>(tree_.U16("*.mdpj").c_str(), kSalvane.marker,
                                                      nullptr, u"T304");
        // No second marker is set here, so this is the recovery tool's chooser as in kSalvane.
        dialog->RefuseProjectsMarkedBy(kSalvane.refusedMarker, kRefusalText);
        return dialog;
    }

    ChooserMessages messages_;
    ChooserTree tree_;
};

// Every way into e.mdpj, or into a folder inside it, is expected to end with one "T-Convert" box
// over the dialog, the root folder shown, and the dialog still able to choose a.mdpj.
TEST_F(RefusingDialogTest, AVersion4ProjectIsNotEnteredAndTheUserIsToldWhy) {
    const QString project = QString::fromStdString(tree_.Path("e.mdpj").string());
    const QString inside = QString::fromStdString(tree_.Path("e.mdpj/data").string());
    struct Case {
        const char* way;
        std::function<void(QFileDialog&)> act;
        bool stoppedBefore;  // the dialog never shows the folder, not even for a moment
    };
    const std::vector<Case> cases = {
        {"a double click", [](QFileDialog& d) { DoubleClickEntry(d, "e.mdpj"); }, false},
        {"its name typed", [](QFileDialog& d) { TypeNameAndEnter(d, "e.mdpj"); }, true},
        {"the path of a folder inside it typed",
         [&](QFileDialog& d) { TypeNameAndEnter(d, inside); }, true},
        // The folder list, the side bar and the back button go there as this does.
        {"another way", [&](QFileDialog& d) { d.setDirectory(project); }, false},
        {"another way into a folder inside it", [&](QFileDialog& d) { d.setDirectory(inside); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        const auto dialog = Dialog();
        MessageBoxes boxes;
        std::vector<std::string> shownFolders;
        const QFileDialog* owner = nullptr;
        bool told = false;
        QString after;
        WhenShown([&](QFileDialog& open) {
            owner = &open;
            // This records every folder the file system model is set to list, including a brief
            // visit into e.mdpj that gets undone afterwards.
            QObject::connect(
                open.findChild<QFileSystemModel*>(), &QFileSystemModel::rootPathChanged, &open,
                [&](const QString& path) {
                    shownFolders.push_back(QDir::toNativeSeparators(path).toStdString());
                });
            c.act(open);
            // The box may come only after the action returns and the event loop runs, so this
            // waits for it instead of checking at once.
            told = boxes.WaitFor(1);
            after = ShownFolder(open);
            // The dialog goes on as before.
            DoubleClickEntry(open, "a.mdpj");
        });
        EXPECT_EQ(dialog->DoModal(), 1);
        EXPECT_EQ(Utf8(dialog->GetPathName()), tree_.Path("a.mdpj").string());
        // The assertion comes before Shown()[0] is read, so a case with no box stops here.
        ASSERT_TRUE(told);
        EXPECT_EQ(boxes.Texts(), std::vector<QString>{"T-Convert"});
        EXPECT_EQ(boxes.Shown()[0].owner, owner) << "the message shows over the dialog";
        EXPECT_EQ(boxes.Shown()[0].title, "T304");
        EXPECT_EQ(after.toStdString(), tree_.Root().string()) << "back in the folder that holds it";
        if (c.stoppedBefore) {
            // For typed names, the only folder the model was ever set to is a.mdpj, from the
            // closing double click. The refused folder was never listed, not even for a moment.
            EXPECT_EQ(shownFolders, std::vector<std::string>{tree_.Path("a.mdpj").string()});
        }
    }
}

TEST(RefusingDialogTextTest, ALibraryWithoutTheRefusalTextStopsARefusingChooserBeforeItShows) {
    // Only the refusal's text is left out; a chooser that refuses needs it before it shows.
    ChooserMessages messages(kRefusalText);
    ChooserTree tree;
    ProjectDialog refusing(tree.U16("*.mdpj").c_str(), kSalvane.marker, nullptr, u"T304");
    refusing.RefuseProjectsMarkedBy(kSalvane.refusedMarker, kRefusalText);
    EXPECT_TRUE(StopsBeforeItShows(refusing));

    // A chooser that refuses nothing needs no such text.
    ProjectDialog accepting(tree.U16("*.mdpj").c_str(), kVermuta.marker, nullptr, u"T304");
    // The converter's configuration with no refusal set: e.mdpj is a project here, and the missing
    // refusal text does not stop the run.
    accepting.SetSecondMarker(kVermuta.secondMarker);
    WhenShown([](QFileDialog& open) { DoubleClickEntry(open, "e.mdpj"); });
    // The double click on e.mdpj chooses it, so the run gives 1 and the path is e.mdpj.
    EXPECT_EQ(accepting.DoModal(), 1);
    EXPECT_EQ(Utf8(accepting.GetPathName()), tree.Path("e.mdpj").string());
}

TEST(ProjectIconTest, IsBuiltInInEverySizeAndIsNoFolderIcon) {
    const QIcon icon = ProjectIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    // Each square size from 16 to 256 pixels must be among the sizes the icon provides.
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
        EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
    }
    // The 16-pixel picture must differ from the platform folder icon's, so a project stands out in
    // the list.
    EXPECT_NE(Picture(icon), Picture(QFileIconProvider().icon(QAbstractFileIconProvider::Folder)));
}

}  // namespace
