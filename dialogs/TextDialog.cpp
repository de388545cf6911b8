/*
 * Builds a dialog from one template's title, explanation and OK text, with the icon shown at 48×48
 * beside the text. AboutBox and InitialMessage differ only in which template they pass.
 */
#include "dialogs/TextDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/DialogTexts.h"

namespace dialogs {

TextDialog::TextDialog(unsigned templateId, const QIcon& icon, QWidget* parent) : QDialog(parent) {
    setWindowTitle(DialogText(templateId, kTitle));
    setWindowIcon(icon);

    auto* picture = new QLabel(this);
    picture->setPixmap(icon.pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop);
    auto* text = new QLabel(DialogText(templateId, kExplanation), this);
    text->setObjectName(QStringLiteral("explanation"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Without a minimum width, the word-wrapped explanation could shrink to a narrow, tall column.
    text->setMinimumWidth(360);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok =
        buttons->addButton(DialogText(templateId, kOkButton), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    // The OK button carries the accept role, so pressing it (or Enter, as the default button) ends
    // the dialog with Accepted.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* body = new QHBoxLayout;
    body->addWidget(picture);
    // A stretch of 1 gives any spare width to the text, not to the picture.
    body->addWidget(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);
    // SetFixedSize holds the window at the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

AboutBox::AboutBox(const QIcon& icon, QWidget* parent) : TextDialog(kAboutTemplate, icon, parent) {}

InitialMessage::InitialMessage(const QIcon& icon, QWidget* parent)
    : TextDialog(kInitialMessageTemplate, icon, parent) {}

}  // namespace dialogs
