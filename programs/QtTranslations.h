// Qt's own texts (the chooser's column headers, the log's context menu, the chooser's
// "not found") in the language of the program's library. The catalogues are Qt's: built
// into the program on Windows, where Qt is linked in; elsewhere those of the system's Qt
// (Debian's qt6-translations-l10n).
#pragma once

#include <QString>

class QTranslator;

namespace programs {

// Loads and installs Qt's catalogue for the language `languageId` (1031 German, ...) from
// `folder` (empty: where the program's Qt keeps them); the application owns it. English,
// an unknown language or a missing catalogue installs nothing (null): Qt's texts are
// English then.
QTranslator* LoadQtTranslations(unsigned languageId, const QString& folder = {});

// Where the program's Qt catalogues are: built in, or the system's Qt's folder.
QString QtTranslationsFolder();

}  // namespace programs
