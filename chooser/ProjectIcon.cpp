#include "chooser/ProjectIcon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <utility>

namespace chooser {

QIcon ProjectIcon() {
    QIcon icon;
    const QDir icons(QStringLiteral(":/chooser"));
    for (const QString& file : icons.entryList({QStringLiteral("project-*.png")}, QDir::Files)) {
        icon.addFile(icons.filePath(file));
    }
    return icon;
}

ProjectIconProvider::ProjectIconProvider(std::function<bool(const QString& path)> isProject)
    : isProject_(std::move(isProject)), project_(ProjectIcon()) {}

QIcon ProjectIconProvider::icon(const QFileInfo& info) const {
    if (info.isDir() && isProject_(info.absoluteFilePath())) {
        return project_;
    }
    return QFileIconProvider::icon(info);
}

QString ProjectIconProvider::type(const QFileInfo& info) const {
    const QString type = QFileIconProvider::type(info);
    // Qt 6 looks a folder's type up under a newer name, which some of its catalogues
    // (the Japanese) lack; the file dialog's own word for a folder is the same word.
    if (info.isDir() && type == QLatin1String("Folder")) {
        return QCoreApplication::translate("QFileDialog", "Folder");
    }
    return type;
}

}  // namespace chooser
