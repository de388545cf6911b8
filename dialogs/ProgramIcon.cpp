#include "dialogs/ProgramIcon.h"

#include <QDir>

namespace dialogs {

QIcon ProgramIcon(Program program) {
    const QString name =
        program == Program::Salvane ? QStringLiteral("salvane") : QStringLiteral("vermuta");
    // Every size the build rendered, so that each place on the screen gets a sharp one.
    QIcon icon;
    const QDir icons(QStringLiteral(":/icons"));
    for (const QString& file : icons.entryList({name + QStringLiteral("-*.png")}, QDir::Files))
        icon.addFile(icons.filePath(file));
    return icon;
}

}  // namespace dialogs
