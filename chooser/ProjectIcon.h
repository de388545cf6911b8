// The icon a project folder shows in the chooser's list and detail view, and the provider
// that gives it to Qt's file dialog.
#pragma once

#include <QFileIconProvider>
#include <QIcon>
#include <QString>

#include <functional>

class QFileInfo;

namespace chooser {

// The project icon in every size the build rendered.
QIcon ProjectIcon();

// Qt's own icons and types, except for the folders `isProject` names, which show the
// project icon.
// Qt asks from its file-information thread as well as from the dialog's: `isProject` gets
// an absolute path with '/' and may read only what stays the same while a dialog runs.
class ProjectIconProvider final : public QFileIconProvider {
  public:
    explicit ProjectIconProvider(std::function<bool(const QString& path)> isProject);

    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    // Qt's type, with a folder's in the user's language wherever Qt has the word.
    QString type(const QFileInfo& info) const override;

  private:
    std::function<bool(const QString&)> isProject_;
    QIcon project_;  // made here, on the dialog's thread; Qt's thread gets copies
};

}  // namespace chooser
