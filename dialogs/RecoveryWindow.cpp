#include "dialogs/RecoveryWindow.h"

#include <QTimer>

#include <utility>

#include "chooser/QtText.h"
#include "dialogs/DialogTexts.h"
#include "session/RecoverySession.h"

namespace dialogs {

RecoveryWindow::RecoveryWindow(int autoStart, std::u16string path, int desktop, QWidget* parent)
    : RunWindow(autoStart != 0 ? kAutomaticTemplate : kMainTemplate, Program::Salvane, u"", parent),
      autoStart_(autoStart != 0 ? 1 : 0),
      path_(std::move(path)),
      desktop_(desktop) {}

void RecoveryWindow::OnFirstShow() {
    if (autoStart_ != 0) {
        QTimer::singleShot(0, this, [this] { OnAutoStart(); });
    }
}

void RecoveryWindow::OnBrowse() {
    // A project of the old store is the converter's: it must be converted first.
    ChooseProject({.marker = u"0.vhpt", .refusedMarker = u"0.vhtb"});
}

void RecoveryWindow::OnStartButton() {
    OnStart();
}

void RecoveryWindow::OnStart() {
    const std::u16string path = chooser::FromQt(PathText());
    RunInBackground([path](basics::RunObserver& observer) {
        return session::RecoverySession(observer).Start(path);
    });
}

void RecoveryWindow::OnAutoStart() {
    RunInBackground([this, path = path_, desktop = desktop_ != 0](basics::RunObserver& observer) {
        // The folder recovered (the desktop copy, in desktop mode) shows in the path field.
        return session::RecoverySession(observer).AutoStart(
            path, desktop,
            [this](const std::u16string& target) { SetPathText(chooser::ToQt(target)); });
    });
}

}  // namespace dialogs
