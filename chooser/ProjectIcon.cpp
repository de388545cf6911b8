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
    // Qt 6 looks a folder's type ("Folder", on Windows "File Folder") up under a newer
    // name, which some of its catalogues (the Japanese) lack; they hold the same words
    // under the file dialog's.
    if (info.isDir()) {
        for (const char* word : {"Folder", "File Folder"}) {
            if (type == QLatin1String(word)) {
                return QCoreApplication::translate("QFileDialog", word);
            }
        }
    }
    return type;
}

}  // namespace chooser
