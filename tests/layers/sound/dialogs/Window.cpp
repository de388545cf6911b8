// A window: Qt, which the dialogs link, and the session below them.
#include <QDialog>
#include <QtCore/QString>

#include "session/Session.h"
