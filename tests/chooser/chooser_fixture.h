// What the project chooser's tests share: the Qt application on the offscreen platform, a
// tree of projects and folders in a temporary folder, and a way to act on the dialog while
// its modal loop runs.
#pragma once

#include <QFileDialog>
#include <QModelIndex>
#include <QString>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

// Installs short texts for the chooser's controls ("T-Open" for the Open button), all but
// the text numbered `leftOut`, for one scope.
class ChooserMessages {
  public:
    explicit ChooserMessages(unsigned leftOut = 0);
    ~ChooserMessages();
    ChooserMessages(const ChooserMessages&) = delete;
    ChooserMessages& operator=(const ChooserMessages&) = delete;
};

// The tree the tests browse, in a temporary folder:
//   a.mdpj/0.vhpt            a project of either program
//   a.mdpj/inner.mdpj/0.vhpt a project inside a project
//   b.mdpj/                  a folder named like a project, without a marker
//   c.MDPJ/0.vhpt            a project's marker, but the extension's case differs
//   d.mdpj/0.vhpt/           a folder named like the marker
//   e.mdpj/0.vhtb            a project of the version-4 store (the converter's)
//   e.mdpj/data/             a folder inside it
//   f.mdpj/0.vhpt -> ...     a marker that is a link to a file elsewhere
//   l.mdpj -> elsewhere/p.mdpj, a link to a project elsewhere
//   g.mdpj/0.vhtb, 0.vhpt    a converted project that kept its version-4 marker
//   h.MDPJ/0.vhtb            a version-4 marker, but the extension's case differs
//   plain/                   an ordinary folder
//   notes.txt                a file
class ChooserTree {
  public:
    ChooserTree();
    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path Path(const std::string& relative) const { return root_ / relative; }
    std::u16string U16(const std::string& relative = {}) const;

  private:
    TempFolder temp_;
    std::filesystem::path root_;
};

// Answers every message box that shows while it lives, as a user who reads it and closes
// it, and notes what it said.
class MessageBoxes {
  public:
    struct Box {
        QString title;
        QString text;
        QWidget* owner = nullptr;
    };

    MessageBoxes();
    MessageBoxes(const MessageBoxes&) = delete;
    MessageBoxes& operator=(const MessageBoxes&) = delete;

    // Waits until `count` boxes have shown, a few seconds at most; whether they have.
    bool WaitFor(std::size_t count);
    const std::vector<Box>& Shown() const { return shown_; }
    std::vector<QString> Texts() const;

  private:
    QTimer timer_;
    std::vector<Box> shown_;
};

namespace chooser {
class FileDialog;
}

// Runs the dialog, which should raise the missing-text error before it shows: true when it
// did (a dialog that shows after all is closed again, so that the test ends).
bool StopsBeforeItShows(chooser::FileDialog& dialog);

// The name box's text.
QString NameBoxText(QFileDialog& dialog);
// Runs `action` on the dialog once it shows, inside its modal loop. Should the dialog
// still be open after a few seconds, it is cancelled and the test fails.
void WhenShown(const std::function<void(QFileDialog&)>& action);

// The index of the entry `name` in the dialog's list, once the list has it.
QModelIndex EntryIndex(QFileDialog& dialog, const QString& name);
// Whether the dialog's list shows the entry `name` now.
bool IsListed(QFileDialog& dialog, const QString& name);
// Double clicks, or clicks, the entry `name` in the dialog's list.
void DoubleClickEntry(QFileDialog& dialog, const QString& name);
void ClickEntry(QFileDialog& dialog, const QString& name);
// Types into the name box and presses Enter, as a user does.
void TypeNameAndEnter(QFileDialog& dialog, const QString& name);
// The text of the Open button.
QString OpenButtonText(QFileDialog& dialog);
// The folder the dialog shows, spelt as the system spells paths.
QString ShownFolder(QFileDialog& dialog);
