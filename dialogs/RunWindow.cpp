/*
 * Lays out the window shared by the converter and the recovery tool, and runs one job at a time on
 * worker_. The worker's log, progress and end signals come back queued to AddLogLine, ShowProgress
 * and RunEnded. working_ disables the inputs during a run. Closing during a run is refused: done
 * asks whether to stop, and on Stop sets closeWhenDone_, so that RunEnded closes the window once
 * its end box is dismissed. Derived windows supply OnBrowse, OnStartButton and OnFirstShow.
 */
#include "dialogs/RunWindow.h"

#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include "basics/Failure.h"
#include "basics/FormatString.h"
#include "basics/MessageNumbers.h"
#include "basics/MessageText.h"
#include "chooser/QtText.h"
#include "dialogs/DialogTexts.h"
#include "dialogs/LogBox.h"
#include "dialogs/TextDialog.h"
#include "shell/ResourceLibrary.h"

namespace dialogs {

using chooser::FromQt;
using chooser::ToQt;

RunWindow::RunWindow(unsigned templateId, Program program, std::u16string_view logPrefix,
                     QWidget* parent)
    : QDialog(parent), icon_(ProgramIcon(program)), logPrefix_(ToQt(std::u16string(logPrefix))) {
    setWindowTitle(DialogText(templateId, kTitle));
    setWindowIcon(icon_);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    auto* label = new QLabel(DialogText(templateId, kPathLabel), this);
    path_ = new QLineEdit(this);
    path_->setObjectName(QStringLiteral("pathField"));
    label->setBuddy(path_);
    browse_ = new QPushButton(DialogText(templateId, kBrowseButton), this);
    browse_->setObjectName(QStringLiteral("browseButton"));
    // Only start_ is the default, and the other buttons are not auto-default, so Enter presses
    // start_ even when another button has the focus.
    browse_->setAutoDefault(false);
    start_ = new QPushButton(DialogText(templateId, kStartButton), this);
    start_->setObjectName(QStringLiteral("startButton"));
    start_->setDefault(true);
    // Qt's style outlines the default button and a focused one alike; bold text tells the
    // button that Enter presses from the one that has the focus.
    QFont bold = start_->font();
    bold.setBold(true);
    start_->setFont(bold);
    cancel_ = new QPushButton(MessageText(kCancelButton), this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setAutoDefault(false);
    cancel_->hide();
    openFolder_ = new QPushButton(DialogText(templateId, kOpenFolderButton), this);
    openFolder_->setObjectName(QStringLiteral("openFolderButton"));
    openFolder_->setAutoDefault(false);
    openFolder_->hide();
    log_ = new LogBox(this);
    log_->setObjectName(QStringLiteral("logBox"));
    log_->setMinimumSize(240, 80);
    busy_ = new QProgressBar(this);
    busy_->setObjectName(QStringLiteral("busyBar"));
    // A range of 0 to 0 makes the bar an indeterminate busy indicator until ShowProgress learns a
    // total.
    busy_->setRange(0, 0);
    busy_->setTextVisible(false);
    busy_->setMaximumWidth(200);
    busy_->hide();
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("statusLabel"));
    status_->setWordWrap(true);
    status_->hide();

    auto* bottom = new QHBoxLayout;
    // The about item is a button (and F1): a window's own menu belongs to the window
    // manager, and most cannot be given an item.
    const QString about = MessageText(kAboutItem);
    // The about button and F1 exist only when the language library holds the item's text, since
    // MessageText gives an empty string otherwise.
    if (!about.isEmpty()) {
        auto* button = new QPushButton(about, this);
        button->setObjectName(QStringLiteral("aboutButton"));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, &RunWindow::ShowAbout);
        connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
                &RunWindow::ShowAbout);
        bottom->addWidget(button);
    }
    bottom->addWidget(status_, 1);
    bottom->addStretch();
    bottom->addWidget(busy_);
    bottom->addWidget(cancel_);
    bottom->addWidget(openFolder_);

    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0, 1, 3);
    layout->addWidget(path_, 1, 0);
    layout->addWidget(browse_, 1, 1);
    layout->addWidget(start_, 1, 2);
    layout->addWidget(log_, 2, 0, 1, 3);
    layout->addLayout(bottom, 3, 0, 1, 3);
    // The log row and the path column take any space the window gains.
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(0, 1);

    setAcceptDrops(true);
    connect(path_, &QLineEdit::textChanged, this, [this] {
        UpdateStartButton();
        openFolder_->hide();  // it opened the project of the path that was there
    });
    // Covers an empty field at construction; a derived window that sets a path afterwards updates
    // the button through textChanged.
    UpdateStartButton();
    connect(openFolder_, &QPushButton::clicked, this, &RunWindow::OpenProjectFolder);
    connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(start_, &QPushButton::clicked, this, [this] { OnStartButton(); });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        worker_.RequestStop();
        cancel_->setEnabled(false);  // asked once; the run stops at its next safe point
    });
    // Queued, so these slots run in the window's event loop, in the order the worker emitted the
    // signals, whichever thread emits them.
    connect(&worker_, &RunWorker::LineLogged, this, &RunWindow::AddLogLine, Qt::QueuedConnection);
    connect(&worker_, &RunWorker::ProgressMade, this, &RunWindow::ShowProgress,
            Qt::QueuedConnection);
    connect(&worker_, &RunWorker::Ended, this, &RunWindow::RunEnded, Qt::QueuedConnection);
}

// Every way of closing the dialog ends here; during a run it never closes, and once the user has
// chosen Stop, further attempts are ignored silently. Closing after the run ends calls
// QDialog::done directly.
void RunWindow::done(int result) {
    if (IsRunning()) {
        if (!closeWhenDone_) {
            AskToStopAndClose();
        }
        return;
    }
    QDialog::done(result);
}

void RunWindow::AskToStopAndClose() {
    // At most one stop question at a time, found by its object name.
    if (findChild<QMessageBox*>(QStringLiteral("stopQuestion")) != nullptr) {
        return;  // asked already
    }
    auto* question = new QMessageBox(QMessageBox::Question, windowTitle(),
                                     MessageText(kStopQuestion), QMessageBox::NoButton, this);
    question->setObjectName(QStringLiteral("stopQuestion"));
    QPushButton* stop = question->addButton(MessageText(kStopButton), QMessageBox::AcceptRole);
    stop->setObjectName(QStringLiteral("stopButton"));
    QPushButton* goOn = question->addButton(MessageText(kGoOnButton), QMessageBox::RejectRole);
    goOn->setObjectName(QStringLiteral("goOnButton"));
    // Go on is the default, so Enter does not stop the run; its button has no handler, so it only
    // closes the question.
    question->setDefaultButton(goOn);
    question->setAttribute(Qt::WA_DeleteOnClose);
    // If the run ended while the question was open, the window closes at once; otherwise
    // closeWhenDone_ makes RunEnded close it.
    connect(stop, &QPushButton::clicked, this, [this] {
        if (!IsRunning()) {
            QDialog::done(QDialog::Rejected);  // it ended meanwhile, and showed how
            return;
        }
        closeWhenDone_ = true;
        worker_.RequestStop();
        cancel_->setEnabled(false);
        status_->setText(MessageText(kClosingAfterRun));
        status_->show();
    });
    // open() is window-modal and returns at once, so the worker's queued signals keep arriving
    // while the question shows.
    question->open();
}

void RunWindow::OnFirstShow() {}

// OnFirstShow runs once in the window's life, after the base class has handled the event.
void RunWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!initialised_) {
        initialised_ = true;
        OnFirstShow();
    }
}

namespace {

// The folder a drop brings: the first local folder among its URLs; empty when none.
QString DroppedFolder(const QMimeData* data) {
    if (data == nullptr) {
        return {};
    }
    // Only a URL naming an existing local folder counts; files are ignored. Example: a trailing
    // slash is removed by cleanPath, and separators become the platform's own.
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir()) {
            return QDir::toNativeSeparators(QDir::cleanPath(url.toLocalFile()));
        }
    }
    return {};
}

}  // namespace

void RunWindow::dragEnterEvent(QDragEnterEvent* event) {
    // No drop is offered during a run; dropEvent checks again, since a run may start between enter
    // and drop.
    if (!working_ && !DroppedFolder(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void RunWindow::dropEvent(QDropEvent* event) {
    const QString folder = working_ ? QString() : DroppedFolder(event->mimeData());
    if (folder.isEmpty()) {
        return;
    }
    // Setting the text fires textChanged, which updates the start button and hides the open-folder
    // button.
    path_->setText(folder);
    event->acceptProposedAction();
}

void RunWindow::AddLogLine(const QString& line) {
    log_->AppendLine(logPrefix_ + line);
    // Kept without the prefix; RunEnded shows it as the end box's text after a stop.
    lastLine_ = line;
}

void RunWindow::ShowProgress(qint64 done, qint64 total, const QString& step) {
    if (!IsRunning()) {
        return;
    }
    if (total <= 0) {
        busy_->setRange(0, 0);  // busy: the run does not know its work yet
        busy_->setTextVisible(false);
    } else {
        // The clock restarts for a new run (invalidated in SetWorking) and whenever the bar leaves
        // busy mode, so the time left counts from when a total became known.
        if (!planned_.isValid() || busy_->maximum() == 0) {
            planned_.start();
        }
        constexpr int kSteps = 1000;
        busy_->setRange(0, kSteps);
        // Example: done 250 of total 1000 gives 250 of the 1000 steps.
        busy_->setValue(static_cast<int>(done * kSteps / total));
        busy_->setTextVisible(true);
    }
    QString text = step;
    // The time left, once a run has been at its work long enough to tell.
    constexpr qint64 kTellAfterMs = 2000;
    const qint64 elapsed = planned_.isValid() ? planned_.elapsed() : 0;
    if (total > 0 && done > 0 && done < total && elapsed >= kTellAfterMs) {
        // Milliseconds per unit done times the units left, in whole seconds plus 1. Example: 4000
        // ms for 250 of 1000 gives 4000*750/250 = 12000 ms, so 13 seconds.
        const qint64 seconds = elapsed * (total - done) / done / 1000 + 1;
        // A library without the text shows no time: a run is never stopped for a text.
        if (const auto format = shell::FindWindowMessage(basics::msg::kTimeLeft)) {
            // The format receives minutes, then the remaining seconds.
            const QString left = ToQt(basics::FormatString(
                *format, static_cast<unsigned>(seconds / 60), static_cast<unsigned>(seconds % 60)));
            text = text.isEmpty() ? left : text + QStringLiteral(" \u2014 ") + left;
        }
    }
    // After Stop, the status keeps the closing message set in AskToStopAndClose.
    if (!closeWhenDone_) {
        status_->setText(text);
        status_->setVisible(!text.isEmpty());
    }
}

void RunWindow::SetPathText(const QString& path) {
    // May be called from the worker's thread (the recovery window's auto start does this); the
    // widget is then set later through the window's event loop.
    if (QThread::currentThread() == thread()) {
        path_->setText(path);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, path] { path_->setText(path); }, Qt::QueuedConnection);
}

QString RunWindow::PathText() const {
    return path_->text();
}

void RunWindow::ChooseProject(const ProjectMarkers& markers) {
    try {
        // The trimmed field decides where the chooser starts; on cancel the field stays as it was.
        if (const auto chosen = ChooseProjectFrom(FromQt(path_->text().trimmed()), markers, this)) {
            path_->setText(ToQt(*chosen));
        }
    } catch (const basics::MissingTextError& error) {
        ShowErrorBox(ToQt(error.Text()));
    }
}

void RunWindow::RunInBackground(RunWorker::Job job) {
    // A start request during a run is ignored.
    if (IsRunning()) {
        return;
    }
    // Cleared so that an end box after a stop shows this run's last line, or nothing.
    lastLine_.clear();
    SetWorking(true);
    worker_.Start(std::move(job));
}

void RunWindow::RunEnded(bool succeeded, const QString& errorText) {
    SetWorking(false);
    // The folder button is offered only after a success with no error text, and only when the path
    // field names an existing folder.
    if (succeeded && errorText.isEmpty() && QFileInfo(path_->text()).isDir()) {
        finishedProject_ = path_->text();
        openFolder_->show();
    }
    QMessageBox* box = errorText.isEmpty() ? nullptr : ShowErrorBox(errorText);
    // The window waits for whichever box shows the outcome (the error box or the end box) and
    // closes once it is dismissed, through QDialog::done, so the check in done is skipped.
    if (closeWhenDone_) {
        closeWhenDone_ = false;
        // The window goes only once the user has seen how the run ended.
        if (box == nullptr) {
            box = new QMessageBox(QMessageBox::Information, windowTitle(), lastLine_,
                                  QMessageBox::NoButton, this);
            box->setObjectName(QStringLiteral("endBox"));
            box->addButton(DialogText(kAboutTemplate, kOkButton), QMessageBox::AcceptRole);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        }
        connect(box, &QDialog::finished, this, [this] { QDialog::done(QDialog::Rejected); });
    }
}

void RunWindow::SetWorking(bool working) {
    // Set before UpdateStartButton, which reads it.
    working_ = working;
    path_->setEnabled(!working);
    browse_->setEnabled(!working);
    UpdateStartButton();
    if (working) {
        openFolder_->hide();
    }
    cancel_->setVisible(working);
    cancel_->setEnabled(working);
    busy_->setVisible(working);
    if (working) {
        busy_->setRange(0, 0);
        busy_->setTextVisible(false);
        // Invalidated so that the next run's first known total restarts the clock.
        planned_.invalidate();
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
        status_->hide();
    }
}

void RunWindow::UpdateStartButton() {
    start_->setEnabled(!working_ && !path_->text().trimmed().isEmpty());
}

// Non-blocking and deleted when closed, so the pointer returned is valid only until the user
// dismisses the box.
QMessageBox* RunWindow::ShowErrorBox(const QString& text) {
    auto* box =
        new QMessageBox(QMessageBox::Critical, windowTitle(), text, QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("errorBox"));
    box->addButton(DialogText(kAboutTemplate, kOkButton), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

void RunWindow::ShowAbout() {
    // exec runs its own event loop, so queued worker signals are still handled while the about box
    // is open.
    AboutBox about(icon_, this);
    about.exec();
}

void RunWindow::OpenProjectFolder() {
    // finishedProject_ is the path as the field held it when the run ended; it is turned back to
    // '/' separators for the URL.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::fromNativeSeparators(finishedProject_)));
}

}  // namespace dialogs
