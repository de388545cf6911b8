/*
 * Fits the shared run window to the converter: a chooser that accepts either store's marker, and a
 * Convert that runs ConversionSession on the window's worker with the path in the field at that
 * moment.
 */
#include "dialogs/ConversionWindow.h"

#include "chooser/QtText.h"
#include "dialogs/DialogTexts.h"
#include "session/ConversionSession.h"

namespace dialogs {

ConversionWindow::ConversionWindow(const std::u16string& project, QWidget* parent)
    : RunWindow(kMainTemplate, Program::Vermuta, u"> ", parent) {
    SetPathText(chooser::ToQt(project));
}

void ConversionWindow::OnBrowse() {
    // A project of either store version may be chosen.
    ChooseProject({.marker = u"0.vhtb", .secondMarker = u"0.vhpt"});
}

void ConversionWindow::OnStartButton() {
    OnConvert();
}

void ConversionWindow::OnConvert() {
    // Read here, on the window's thread, and captured by value, so the job never touches the path
    // field.
    const std::u16string path = chooser::FromQt(PathText());
    RunInBackground([path](basics::RunObserver& observer) {
        return session::ConversionSession(observer).Convert(path);
    });
}

}  // namespace dialogs
