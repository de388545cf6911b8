/*
 * Wires the converter's browse button to a project chooser and its Convert button to a
 * ConversionSession that runs in the background on the path field's project.
 */
#include "dialogs/VermutaDlg.h"

#include "chooser/QtText.h"
#include "dialogs/DialogTexts.h"
#include "session/ConversionSession.h"

namespace dialogs {

CVermutaDlg::CVermutaDlg(QWidget* parent)
    : RunDialog(kMainTemplate, Program::Vermuta, u"> ", parent) {}

void CVermutaDlg::OnBrowse() {
    // A project of either store version may be chosen.
    ChooseProject(u"0.vhtb", u"0.vhpt");
}

void CVermutaDlg::OnStartButton() {
    OnConvert();
}

void CVermutaDlg::OnConvert() {
    // The path is read on the dialog's thread, and the job gets its own copy.
    const std::u16string path = chooser::FromQt(PathText());
    RunInBackground([path](basics::RunObserver& observer) {
        return session::ConversionSession(observer).Convert(path);
    });
}

}  // namespace dialogs
