/*
 * Ties the recovery dialog to its recovery session. The Recover button and the automatic start
 * each hand that session's work to RunInBackground, and the session's log lines and target path go
 * into the log box and path field.
 */
#include "dialogs/SalvaneDlg.h"

#include <QTimer>

#include <utility>

#include "chooser/QtText.h"
#include "dialogs/DialogTexts.h"

namespace dialogs {

CSalvaneDlg::CSalvaneDlg(int autoStart, std::u16string path, int desktop, QWidget* parent)
    : RunDialog(autoStart != 0 ? kAutomaticTemplate : kMainTemplate, Program::Salvane, parent),
      autoStart_(autoStart != 0 ? 1 : 0),
      path_(std::move(path)),
      desktop_(desktop) {}

CSalvaneDlg::~CSalvaneDlg() {
    // Queued runs capture this dialog, so it waits for a run to end before it goes.
    WaitForRun();
}

void CSalvaneDlg::AppendLogLine(const std::u16string& text) {
    AddLogLine(chooser::ToQt(text));
}

void CSalvaneDlg::OnInitDialog() {
    if (autoStart_ != 0) {
        // A zero-delay single shot posts the automatic start to the event loop, so it begins after
        // the dialog has shown rather than during setup.
        QTimer::singleShot(0, this, [this] { OnAutoStart(); });
    }
}

void CSalvaneDlg::OnBrowse() {
    ChooseProject(u"0.vhpt", nullptr);
}

void CSalvaneDlg::OnStartButton() {
    OnStart();
}

void CSalvaneDlg::OnStart() {
    // The path is read here on the dialog's thread, and the job gets its own copy.
    const std::u16string path = chooser::FromQt(PathText());
    RunInBackground([this, path] { return Start(path); });
}

void CSalvaneDlg::OnAutoStart() {
    RunInBackground([this] { return AutoStart(path_, desktop_ != 0); });
}

void CSalvaneDlg::ShowTarget(const std::u16string& target) {
    SetPathText(chooser::ToQt(target));
}

}  // namespace dialogs
