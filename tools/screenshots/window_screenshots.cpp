// Draws every window of Salvane and Vermuta into PNG files, from the real widgets and the
// libraries the build put beside the programs, without a display: the initial
// messages, both main windows after a run on a generated project, the about box and the
// project chooser over a folder of projects.
//
//   window-screenshots OUTPUT_FOLDER [LANGUAGE_FOLDER]
//
// LANGUAGE_FOLDER holds SalvaneRes.txt and VermutaRes.txt (default: the build's
// bin/LangId/1033 beside this tool's folder); its name, the language's number, chooses
// the language of Qt's own texts too.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "basics/MessageText.h"
#include "chooser/ChooserTexts.h"
#include "chooser/ProjectDialog.h"
#include "dialogs/ConversionWindow.h"
#include "dialogs/ProgramIcon.h"
#include "dialogs/RecoveryWindow.h"
#include "dialogs/TextDialog.h"
#include "programs/QtTranslations.h"
#include "shell/ResourceLibrary.h"
#include "tools/fixtures/DamagedProject.h"
#include "tools/fixtures/StoreBuilder.h"

namespace {

bool InstallLibrary(const QString& path) {
    std::string problem;
    auto library = shell::ResourceLibrary::Load(path.toStdU16String(), &problem);
    if (!library) {
        std::fprintf(stderr, "window-screenshots: %s\n", problem.c_str());
        return false;
    }
    shell::InstallMessageLibrary(
        std::make_shared<const shell::ResourceLibrary>(std::move(*library)));
    return true;
}

// Lets the windows work (runs end on their own thread) until `done`, at most 60 s.
bool WaitUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 60000) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QApplication::processEvents();
    return true;
}

bool Save(QWidget& window, const QString& file) {
    window.show();
    QApplication::processEvents();
    if (!window.grab().save(file, "PNG")) {
        std::fprintf(stderr, "window-screenshots: could not write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Salvane's chooser over a folder of projects of both versions, one of them selected.
bool SaveChooser(const QString& root, const QString& file) {
    for (const char* project : {"Field notes.mdpj", "Recipes.mdpj", "Thesis.mdpj"}) {
        if (!WriteFile(root + "/" + project + "/0.vhpt", "marker")) {
            return false;
        }
    }
    if (!WriteFile(root + "/Old diary.mdpj/0.vhtb", "marker") ||
        !QDir().mkpath(root + "/Pictures") || !WriteFile(root + "/todo.txt", "todo")) {
        return false;
    }
    const std::u16string start = (root + "/*.mdpj").toStdU16String();
    chooser::ProjectDialog dialog(start.c_str(), u"0.vhpt", nullptr,
                                  basics::LoadMessageText(chooser::text::kTitle).c_str());
    bool saved = false;
    // The folder is listed in the background, hence the polling.
    QTimer poll;
    int waited = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* list = window == nullptr ? nullptr : window->findChild<QListView*>("listView");
        const bool listed = list != nullptr && list->model()->rowCount(list->rootIndex()) >= 5;
        if (!listed && ++waited < 500) {
            return;
        }
        poll.stop();
        if (window == nullptr) {
            return;
        }
        for (int row = 0; listed && row < list->model()->rowCount(list->rootIndex()); ++row) {
            const QModelIndex entry = list->model()->index(row, 0, list->rootIndex());
            if (entry.data().toString() == QStringLiteral("Recipes.mdpj")) {
                list->setCurrentIndex(entry);
            }
        }
        saved = listed && Save(*window, file);
        window->reject();
    });
    poll.start(20);
    dialog.DoModal();
    return saved;
}

bool SaveSalvaneScreenshots(const QString& work, const QString& output) {
    const dialogs::Program program = dialogs::Program::Salvane;
    dialogs::InitialMessage message(dialogs::ProgramIcon(program));
    dialogs::AboutBox about(dialogs::ProgramIcon(program), nullptr);
    const std::filesystem::path project =
        QDir::toNativeSeparators(work + "/Documents/Field notes.mdpj").toStdU16String();
    fixtures::MakeDamagedProject(project);
    dialogs::RecoveryWindow window(1, project.u16string(), 0);
    window.show();
    return Save(message, output + "/salvane-initial-message.png") &&
           Save(about, output + "/salvane-about.png") &&
           WaitUntil([&] { return !window.IsRunning() && window.findChild<QWidget*>("logBox"); }) &&
           Save(window, output + "/salvane.png") &&
           SaveChooser(work + "/Chooser", output + "/chooser.png");
}

// Makes a version-4 project of `records` records in `work`/Documents and starts its
// conversion in `window`.
void StartConversion(dialogs::ConversionWindow& window, const QString& work, const char* name,
                     std::size_t records) {
    const std::filesystem::path project =
        QDir::toNativeSeparators(work + "/Documents/" + name).toStdU16String();
    fixtures::MakeVersion4Project(project, records);
    window.show();
    window.findChild<QLineEdit*>("pathField")
        ->setText(QString::fromStdU16String(project.u16string()));
    window.findChild<QPushButton*>("startButton")->click();
}

// A conversion of a million records, caught while it works: the bar, the step, the log so
// far. A machine fast enough to end the run between two looks gets no picture, and says so.
bool SaveRunningConversion(const QString& work, const QString& file) {
    dialogs::ConversionWindow window;
    StartConversion(window, work, "Archive.mdpj", 1000000);
    auto* bar = window.findChild<QProgressBar*>("busyBar");
    auto* status = window.findChild<QLabel*>("statusLabel");
    bool saved = false;
    const bool ended = WaitUntil([&] {
        if (!saved && window.IsRunning() && bar->maximum() > 0 && bar->value() > 0 &&
            status->isVisible()) {
            saved = Save(window, file);
        }
        return !window.IsRunning();
    });
    if (!saved) {
        std::fprintf(stderr, "window-screenshots: the conversion ended before it was caught\n");
    }
    return ended;
}

bool SaveVermutaScreenshots(const QString& work, const QString& output) {
    const dialogs::Program program = dialogs::Program::Vermuta;
    dialogs::InitialMessage message(dialogs::ProgramIcon(program));
    dialogs::ConversionWindow window;
    StartConversion(window, work, "Thesis.mdpj", 200);
    return Save(message, output + "/vermuta-initial-message.png") &&
           WaitUntil([&] { return !window.IsRunning(); }) &&
           Save(window, output + "/vermuta.png") &&
           SaveRunningConversion(work, output + "/vermuta-running.png");
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: window-screenshots OUTPUT_FOLDER [LANGUAGE_FOLDER]\n");
        return 2;
    }
    const QString output = QFile::decodeName(argv[1]);
    const QString languages = argc == 3
                                  ? QFile::decodeName(argv[2])
                                  : QApplication::applicationDirPath() + "/../bin/LangId/1033";
    QTemporaryDir temp;
    if (!temp.isValid() || !QDir().mkpath(output)) {
        std::fprintf(stderr, "window-screenshots: cannot make the folders\n");
        return 1;
    }
    programs::LoadQtTranslations(QFileInfo(languages).fileName().toUInt());
    const bool saved = InstallLibrary(languages + "/SalvaneRes.txt") &&
                       SaveSalvaneScreenshots(temp.path() + "/salvane", output) &&
                       InstallLibrary(languages + "/VermutaRes.txt") &&
                       SaveVermutaScreenshots(temp.path() + "/vermuta", output);
    return saved ? 0 : 1;
}
