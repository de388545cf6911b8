/*
 * Fetches window texts from the language library, giving an empty QString for any text it lacks.
 */
#include "dialogs/DialogTexts.h"

#include "chooser/QtText.h"
#include "shell/ResourceLibrary.h"

namespace dialogs {

QString DialogText(unsigned templateId, unsigned control) {
    return chooser::ToQt(shell::FindDialogText(templateId, control).value_or(u""));
}

QString MessageText(unsigned number) {
    return chooser::ToQt(shell::FindWindowMessage(number).value_or(u""));
}

}  // namespace dialogs
