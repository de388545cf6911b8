// The small dialogs of the programs, a text and an OK button each: the about box
// (template 110) and the initial message that the programs show before their main
// window (template 113).
#pragma once

#include <QDialog>
#include <QIcon>

namespace dialogs {

class TextDialog : public QDialog {
  public:
    TextDialog(unsigned templateId, const QIcon& icon, QWidget* parent);
};

class AboutBox : public TextDialog {
  public:
    AboutBox(const QIcon& icon, QWidget* parent);
};

class InitialMessage : public TextDialog {
  public:
    explicit InitialMessage(const QIcon& icon, QWidget* parent = nullptr);
};

}  // namespace dialogs
