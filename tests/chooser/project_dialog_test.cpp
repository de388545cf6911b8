// The project chooser, driven as a user drives it: double clicks, typed names, a selection
// without opening, cancel; in the recovery tool's configuration (marker 0.vhpt) and the
// converter's (0.vhtb, then 0.vhpt).
#include "chooser/ProjectDialog.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "chooser_fixture.h"
#include "platform/native_text.h"
#include "support/env_guard.h"

using namespace chooser;

namespace {

namespace fs = std::filesystem;

std::string Utf8(const std::u16string& text) {
    return platform::ToUtf8(text);
}

// The recovery tool's chooser, or the converter's.
struct Configuration {
    const char* name;
    const char16_t* marker;
    const char16_t* secondMarker;
};
void PrintTo(const Configuration& configuration, std::ostream* out) {
    *out << configuration.name;
}

constexpr Configuration kSalvane{"Salvane", u"0.vhpt", nullptr};
constexpr Configuration kVermuta{"Vermuta", u"0.vhtb", u"0.vhpt"};

class ProjectDialogTest : public ::testing::TestWithParam<Configuration> {
  protected:
    // A chooser that starts in the tree with the project pattern.
    std::unique_ptr<ProjectDialog> Dialog(const std::string& start = "*.mdpj") {
        return Dialog(tree_.U16(start));
    }
    std::unique_ptr<ProjectDialog> Dialog(const std::u16string& start) {
        auto dialog =
            std::make_unique<ProjectDialog>(start.c_str(), GetParam().marker, nullptr, u"T304");
        dialog->SetSecondMarker(GetParam().secondMarker);
        return dialog;
    }
    bool IsVermuta() const { return GetParam().secondMarker != nullptr; }

    ChooserMessages messages_;
    ChooserTree tree_;
};

TEST_P(ProjectDialogTest, OpeningAProjectFolderChoosesIt) {
    const auto dialog = Dialog();
    WhenShown([](QFileDialog& shown) { DoubleClickEntry(shown, "a.mdpj"); });
    EXPECT_EQ(dialog->DoModal(), 1);
    EXPECT_EQ(Utf8(dialog->GetPathName()), tree_.Path("a.mdpj").string());
}

TEST_P(ProjectDialogTest, FoldersThatAreNoProjectsAreEntered) {
    struct Case {
        std::string entry;
        bool projectForVermuta;  // e.mdpj holds the version-4 marker only
    };
    const std::vector<Case> cases = {
        {"b.mdpj", false}, {"c.MDPJ", false}, {"d.mdpj", false},
        {"f.mdpj", false}, {"plain", false},  {"e.mdpj", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const bool project = IsVermuta() && c.projectForVermuta;
        const auto dialog = Dialog();
        QString shown;
        WhenShown([&](QFileDialog& open) {
            DoubleClickEntry(open, QString::fromStdString(c.entry));
            if (open.isVisible()) {
                shown = ShownFolder(open);
                open.reject();
            }
        });
        if (project) {
            EXPECT_EQ(dialog->DoModal(), 1);
            EXPECT_EQ(Utf8(dialog->GetPathName()), tree_.Path(c.entry).string());
        } else {
            EXPECT_EQ(dialog->DoModal(), 2);
            EXPECT_EQ(shown.toStdString(), tree_.Path(c.entry).string()) << "the folder is entered";
        }
    }
}

TEST_P(ProjectDialogTest, TypingAProjectsNameAndPressingEnterChoosesIt) {
    const auto dialog = Dialog();
    WhenShown([](QFileDialog& shown) { TypeNameAndEnter(shown, "a.mdpj"); });
    EXPECT_EQ(dialog->DoModal(), 1);
    EXPECT_EQ(Utf8(dialog->GetPathName()), tree_.Path("a.mdpj").string());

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
    EXPECT_EQ(dialog->GetPathName(), tree_.U16("*.mdpj")) << "cancelled: the name it was given";
}

TEST_P(ProjectDialogTest, ADialogGivenANameInsideAProjectStartsInTheFolderThatHoldsIt) {
    struct Case {
        std::string start;
        std::string salvane;  // the folder shown, relative to the tree
        std::string vermuta;
    };
    const std::vector<Case> cases = {
        {"a.mdpj/*.mdpj", "", ""},
        {"a.mdpj/inner.mdpj/*.mdpj", "", ""},
        {"e.mdpj/*.mdpj", "e.mdpj", ""},  // the second marker makes it a project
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
        EXPECT_EQ(shown.toStdString(),
                  expected.empty() ? tree_.Root().string() : tree_.Path(expected).string());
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
    EXPECT_EQ(title, "T304");
    EXPECT_EQ(labels, (std::vector<QString>{"T-Open", "T-Cancel", "T-Name", "T-Type", "T-Folder",
                                            "T-Open"}));
    EXPECT_EQ(openAfterFolder, "T-Open");
}

TEST_P(ProjectDialogTest, EnteringAFolderIsTracedWhileQuorvelTraceIsSet) {
    const std::string line = "ProjectDialog::OnFolderChanged " + tree_.Path("plain").string() + " ";
    for (const std::optional<std::string>& trace :
         {std::optional<std::string>("1"), std::optional<std::string>()}) {
        SCOPED_TRACE(trace ? "set" : "unset");
        EnvGuard environment;
        environment.Put("QUORVEL_TRACE", trace);
        const auto dialog = Dialog();
        WhenShown([](QFileDialog& shown) {
            DoubleClickEntry(shown, "plain");
            shown.reject();
        });
        testing::internal::CaptureStderr();
        EXPECT_EQ(dialog->DoModal(), 2);
        const std::string written = testing::internal::GetCapturedStderr();
        EXPECT_EQ(written.find(line) != std::string::npos, trace.has_value()) << written;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProjectDialogTest, ::testing::Values(kSalvane, kVermuta),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
