#include "dialogs/LogBox.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace dialogs {

LogBox::LogBox(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void LogBox::AppendLine(const QString& line) {
    // A line may hold CR LF of its own (an error report): each part is a line of the box.
    QString text = line;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QScrollBar* bar = verticalScrollBar();
    const bool following = bar->value() == bar->maximum();
    // A cursor of its own: the user's caret and selection stay where they are.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    if (!lines_.isEmpty()) {
        end.insertBlock();
    }
    end.insertText(text);
    lines_.append(line);
    if (following) {
        bar->setValue(bar->maximum());
    }
}

QStringList LogBox::Lines() const {
    return lines_;
}

}  // namespace dialogs
