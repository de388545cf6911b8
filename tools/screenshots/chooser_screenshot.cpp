// Draws the project chooser, as Salvane opens it from its Browse button, into a PNG so that
// it can be looked at without a display: a folder of projects, one of them selected.
//
//   chooser-screenshot OUT.png [LANGUAGE_LIBRARY]
//
// The language library defaults to the English one the build put beside the programs.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QListView>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>

#include "chooser/FdbProjectDialog.h"
#include "shell/ResourceLibrary.h"
#include "storage/MessageNumbers.h"
#include "storage/MessageText.h"

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A few projects of both store versions among ordinary folders and files.
bool MakeTree(const QString& root) {
    for (const char* project : {"Field notes.mdpj", "Recipes.mdpj", "Thesis.mdpj"}) {
        if (!WriteFile(root + "/" + project + "/0.vhpt", "marker")) {
            return false;
        }
    }
    return WriteFile(root + "/Old diary.mdpj/0.vhtb", "marker") &&
           QDir().mkpath(root + "/Pictures") && WriteFile(root + "/todo.txt", "todo");
}

bool InstallLibrary(const QString& path) {
    std::string problem;
    auto library = shell::ResourceLibrary::Load(path.toStdU16String(), &problem);
    if (!library) {
        std::fprintf(stderr, "chooser-screenshot: %s\n", problem.c_str());
        return false;
    }
    shell::InstallMessageLibrary(
        std::make_shared<const shell::ResourceLibrary>(std::move(*library)));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: chooser-screenshot OUT.png [LANGUAGE_LIBRARY]\n");
        return 2;
    }
    const QString output = QFile::decodeName(argv[1]);
    const QString library =
        argc == 3 ? QFile::decodeName(argv[2])
                  : QApplication::applicationDirPath() + "/../bin/LangId/1033/SalvaneRes.txt";
    QTemporaryDir temp;
    const QString root = temp.path() + "/Documents";
    if (!temp.isValid() || !MakeTree(root) || !InstallLibrary(library)) {
        return 1;
    }

    const std::u16string start = (root + "/*.mdpj").toStdU16String();
    chooser::XeFdbProjectDialog dialog(
        start.c_str(), u"0.vhpt", nullptr,
        storage::LoadMessageText(storage::msg::kChooserTitle).c_str());
    bool saved = false;
    // Once the dialog shows and has listed the folder, a project is selected and the
    // window drawn. The folder is listed in the background, hence the polling.
    QTimer poll;
    int waited = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* list = window == nullptr ? nullptr : window->findChild<QListView*>("listView");
        const bool listed = list != nullptr && list->model()->rowCount(list->rootIndex()) >= 5;
        if (!listed && ++waited < 100) {
            return;
        }
        poll.stop();
        if (window != nullptr) {
            for (int row = 0; listed && row < list->model()->rowCount(list->rootIndex()); ++row) {
                const QModelIndex entry = list->model()->index(row, 0, list->rootIndex());
                if (entry.data().toString() == QStringLiteral("Recipes.mdpj")) {
                    list->setCurrentIndex(entry);
                }
            }
            saved = listed && window->grab().save(output, "PNG");
            window->reject();
        }
    });
    poll.start(50);
    dialog.DoModal();
    if (!saved) {
        std::fprintf(stderr, "chooser-screenshot: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
