// Qt's own texts in the language of the program's library: the chooser's column headers
// and the log box's context menu, in German and Japanese; English and unknown languages
// keep Qt's English.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QTranslator>
#include <QTreeView>

#include <memory>
#include <string>
#include <vector>

#include "chooser/ProjectIcon.h"
#include "dialogs/LogBox.h"
#include "programs/QtTranslations.h"

namespace {

// The texts a user sees: the detail view's "Size" header, the type of a folder in the
// chooser, and the log's "Copy" item.
struct QtTexts {
    QString sizeHeader;
    QString folderType;
    QString copyItem;
};

QtTexts ShownQtTexts() {
    QtTexts texts;
    QFileDialog chooser;
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    if (auto* tree = chooser.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        texts.sizeHeader = tree->model()->headerData(1, Qt::Horizontal).toString();
    }
    const chooser::ProjectIconProvider icons([](const QString&) { return false; });
    texts.folderType = icons.type(QFileInfo(QDir::tempPath()));
    dialogs::LogBox log;
    log.AppendLine(QStringLiteral("a line"));
    const std::unique_ptr<QMenu> menu(log.createStandardContextMenu());
    for (const QAction* action : menu->actions()) {
        if (action->objectName() == QStringLiteral("edit-copy")) {
            texts.copyItem = action->text();
        }
    }
    return texts;
}

TEST(QtTranslationsTest, QtsTextsAreInTheLanguageShown) {
    const QtTexts english = ShownQtTexts();
    ASSERT_EQ(english.sizeHeader, "Size");
    ASSERT_FALSE(english.folderType.isEmpty());
    ASSERT_TRUE(english.copyItem.startsWith("&Copy")) << english.copyItem.toStdString();
    struct Case {
        unsigned language;
        QString size;
        QString copy;  // its start
        bool installed;
    };
    const std::vector<Case> cases = {
        {1031, QStringLiteral("Größe"), QStringLiteral("&Kopieren"), true},
        {1041, QStringLiteral("サイズ"), QStringLiteral("コピー"), true},
        {1033, english.sizeHeader, english.copyItem, false},
        {9999, english.sizeHeader, english.copyItem, false},  // no such language
        {0, english.sizeHeader, english.copyItem, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        QTranslator* translator = programs::LoadQtTranslations(c.language);
        EXPECT_EQ(translator != nullptr, c.installed);
        const QtTexts shown = ShownQtTexts();
        EXPECT_EQ(shown.sizeHeader, c.size);
        EXPECT_EQ(shown.folderType == english.folderType, !c.installed)
            << shown.folderType.toStdString();
        EXPECT_TRUE(shown.copyItem.startsWith(c.copy)) << shown.copyItem.toStdString();
        if (translator != nullptr) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
}

TEST(QtTranslationsTest, AFolderWithoutTheCatalogueInstallsNothing) {
    EXPECT_EQ(programs::LoadQtTranslations(1031, QStringLiteral("/nowhere/translations")), nullptr);
    EXPECT_EQ(ShownQtTexts().sizeHeader, "Size");
}

}  // namespace
