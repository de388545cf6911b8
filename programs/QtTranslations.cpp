#include "programs/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <string>

#include "shell/UserLanguage.h"

namespace programs {

QString QtTranslationsFolder() {
    // A program that carries Qt inside carries the catalogues too (see CMakeLists.txt).
    const QString builtIn = QStringLiteral(":/qt-translations");
    if (QDir(builtIn).exists()) {
        return builtIn;
    }
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QTranslator* LoadQtTranslations(unsigned languageId, const QString& folder) {
    const std::string locale = shell::LocaleNameForLanguage(languageId);
    if (locale.empty() || languageId == shell::kDefaultLanguageId) {
        return nullptr;
    }
    const QLocale language(QString::fromStdString(locale.substr(0, locale.find('.'))));
    // Owned by the application from here on: Qt looks texts up until the program ends.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(language, QStringLiteral("qtbase"), QStringLiteral("_"),
                          folder.isEmpty() ? QtTranslationsFolder() : folder)) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

}  // namespace programs
