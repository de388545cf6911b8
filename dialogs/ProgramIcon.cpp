#include "dialogs/ProgramIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace dialogs {

QIcon ProgramIcon(Program program) {
    QSvgRenderer renderer(program == Program::Salvane ? QStringLiteral(":/icons/salvane.svg")
                                                      : QStringLiteral(":/icons/vermuta.svg"));
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace dialogs
