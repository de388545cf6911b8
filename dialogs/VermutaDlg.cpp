#include "dialogs/VermutaDlg.h"

#include "chooser/QtText.h"
#include "dialogs/DialogTexts.h"

namespace dialogs {

CVermutaDlg::CVermutaDlg(QWidget* parent) : RunDialog(kMainTemplate, Program::Vermuta, parent) {}

CVermutaDlg::~CVermutaDlg() {
    WaitForRun();
}

void CVermutaDlg::AppendLogLine(const std::u16string& text) {
    AddLogLine(QStringLiteral("> ") + chooser::ToQt(text));
}

void CVermutaDlg::OnBrowse() {
    // A project of either store version may be chosen.
    ChooseProject(u"0.vhtb", u"0.vhpt");
}

void CVermutaDlg::OnStartButton() {
    OnConvert();
}

void CVermutaDlg::OnConvert() {
    const std::u16string path = chooser::FromQt(PathText());
    RunInBackground([this, path] { return Convert(path); });
}

}  // namespace dialogs
