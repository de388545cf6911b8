// The log box of the main windows: read-only, its text selectable and copyable, and each
// line added at its end, wherever the user clicked or selected in it meanwhile.
#pragma once

#include <QPlainTextEdit>
#include <QStringList>

namespace dialogs {

class LogBox : public QPlainTextEdit {
  public:
    explicit LogBox(QWidget* parent = nullptr);

    void AppendLine(const QString& line);
    // The size a window first gives the box; it may be made smaller.
    QSize sizeHint() const override { return {600, 280}; }
    // The lines added so far.
    QStringList Lines() const;

  private:
    QStringList lines_;
};

}  // namespace dialogs
