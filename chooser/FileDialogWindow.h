// The Qt dialog under FileDialog: Qt's own file dialog with the labels of the language
// library, placed near the cursor when it first shows. A typed folder name opens the
// folder, a typed pattern narrows the list, and a name that is not there is refused with
// Qt's own message instead of being handed back.
#pragma once

#include <QFileDialog>
#include <QString>

#include <string>
#include <utility>
#include <vector>

#include "chooser/FileDialog.h"

class QAbstractFileIconProvider;
class QFileInfo;
class QLineEdit;
class QShowEvent;

namespace chooser {

// Qt spells a path with '/' on every system; the runs take the system's own spelling.
std::u16string FromQtPath(const QString& path);

// Qt's labels, each with its text.
using DialogLabels = std::vector<std::pair<QFileDialog::DialogLabel, QString>>;

class FileDialog::Window : public QFileDialog {
  public:
    // `icons` must outlive the window: Qt's file-information thread uses it until the
    // window's model has gone.
    Window(FileDialog& chooser, QWidget* parent, const QString& title, const DialogLabels& labels,
           QAbstractFileIconProvider& icons);

    // The name box of Qt's dialog.
    QLineEdit* NameBox() const;

  protected:
    void showEvent(QShowEvent* event) override;
    void accept() override;

  private:
    void KeepAcceptText();
    void KeepIcons(QAbstractFileIconProvider& icons);
    // Shows the folder unless the chooser refuses it; whether it went there.
    bool OpenFolder(const QString& path);
    void ShowMatching(const QFileInfo& pattern);
    void ShowNotFound(const QString& name);

    FileDialog& chooser_;
    QString acceptText_;
    bool shown_ = false;
};

}  // namespace chooser
