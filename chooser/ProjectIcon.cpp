#include "chooser/ProjectIcon.h"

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

}  // namespace chooser
