// Session code that reaches for Qt, which the session does not link.
#include <QDialog>
