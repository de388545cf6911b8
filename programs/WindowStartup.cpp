#include "programs/WindowStartup.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdlib>

#include "chooser/QtText.h"
#include "dialogs/ConversionWindow.h"
#include "dialogs/ProgramIcon.h"
#include "dialogs/RecoveryWindow.h"
#include "dialogs/TextDialog.h"
#include "platform/environment.h"
#include "programs/QtTranslations.h"
#include "programs/Usage.h"
#include "shell/ConsoleMode.h"
#include "shell/Startup.h"

namespace programs {

namespace {

// The language library of the program, or the start-up error: on the standard error
// stream for scripts and support, and in a box that names the folder searched and what to
// do (no library is usable, so its texts are the program's own).
bool LoadLanguageOrSay(std::u16string_view libraryName, const std::u16string& programFolder,
                       const QString& programName) {
    const shell::StartupResult startup = shell::LoadLanguage(libraryName, programFolder);
    if (startup.Ready()) {
        LoadQtTranslations(startup.languageId);
        return true;
    }
    shell::WriteStartupError(startup);
    QMessageBox box(
        QMessageBox::Critical, programName,
        chooser::ToQt(shell::StartupErrorBoxText(startup, chooser::FromQt(programName))));
    box.setObjectName(QStringLiteral("startupErrorBox"));
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
    return false;
}

// Named when Qt cannot use the display after all; Qt would end the program with an abort.
std::u16string& ConsoleUsage() {
    static std::u16string usage;
    return usage;
}

QtMessageHandler& PreviousHandler() {
    static QtMessageHandler previous = nullptr;
    return previous;
}

void EndOnFatalMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        if (PreviousHandler() != nullptr) {
            PreviousHandler()(type, context, text);
        } else {
            shell::WriteConsoleError(chooser::FromQt(qFormatLogMessage(type, context, text)));
        }
        return;
    }
    std::_Exit(ReportNoWindow(chooser::FromQt(text), ConsoleUsage()));
}

}  // namespace

int StartGui(int& argc, char** argv, std::u16string_view consoleUsage,
             const std::function<int()>& gui) {
    if (const std::optional<std::u16string> missing = MissingDisplay()) {
        return ReportNoWindow(*missing + u".", consoleUsage);
    }
#ifdef _WIN32
    // Started from Explorer, the program got a console window it does not use; a console
    // shared with a prompt stays. If it cannot be left, it only stands in the way.
    platform::LeaveOwnConsole();
#endif
    ConsoleUsage() = consoleUsage;
    PreviousHandler() = qInstallMessageHandler(EndOnFatalMessage);
    QApplication application(argc, argv);
    qInstallMessageHandler(PreviousHandler());
    return gui();
}

std::optional<std::u16string> MissingDisplay() {
#ifdef _WIN32
    return std::nullopt;  // every Windows session has its desktop to show windows on
#else
    if (platform::GetNonEmptyEnvironmentVariable(u"QT_QPA_PLATFORM") ||
        platform::GetNonEmptyEnvironmentVariable(u"DISPLAY") ||
        platform::GetNonEmptyEnvironmentVariable(u"WAYLAND_DISPLAY")) {
        return std::nullopt;
    }
    return u"no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
#endif
}

int RunSalvaneGui(const shell::SalvaneCommandLine& commandLine,
                  const std::u16string& programFolder) {
    if (!LoadLanguageOrSay(shell::kSalvaneLibraryName, programFolder, QStringLiteral("Salvane"))) {
        return shell::kExitUsage;
    }
    const bool haveProject = !commandLine.fileName.empty();
    if (!haveProject) {
        dialogs::InitialMessage message(dialogs::ProgramIcon(dialogs::Program::Salvane));
        message.exec();
    }
    dialogs::RecoveryWindow window(haveProject ? 1 : 0, commandLine.fileName, commandLine.desktop);
    window.exec();
    return shell::kExitSucceeded;
}

int RunVermutaGui(const std::u16string& programFolder, const std::u16string& project) {
    if (!LoadLanguageOrSay(shell::kVermutaLibraryName, programFolder, QStringLiteral("Vermuta"))) {
        return shell::kExitUsage;
    }
    dialogs::InitialMessage message(dialogs::ProgramIcon(dialogs::Program::Vermuta));
    message.exec();
    dialogs::ConversionWindow window(project);
    window.exec();
    return shell::kExitSucceeded;
}

}  // namespace programs
