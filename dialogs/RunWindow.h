// What the two main windows share: the path field, the browse and start buttons, the log
// box, the about button, and runs on the thread of their worker (RunWorker.h). While a run
// works, the window repaints and can be moved; the path field and the buttons are disabled,
// and a bar shows how far the run is (busy until the run knows its work) with a line that
// names its step and, once it can be told, the time left. Log lines written by the run
// appear in the log box in their order as they come.
// While a run works, Cancel asks it to stop where it safely can. Closing the window (or
// Escape) during a run asks whether to stop it: on Stop the run is stopped as by Cancel,
// and once it has ended the window shows how it ended in a box and closes when the box
// does; on Go on nothing changes. An error the run raised (rather than logged) shows in an
// error box when it has ended; the window stays open.
// The start button waits for a path. A folder dropped on the window fills the path field,
// and starts nothing. After a run that succeeded, a button opens the project's folder in
// the file manager.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QIcon>
#include <QString>

#include <string_view>

#include "dialogs/ProgramIcon.h"
#include "dialogs/ProjectChoice.h"
#include "dialogs/RunWorker.h"

class QLabel;
class QLineEdit;
class QMessageBox;
class QProgressBar;
class QPushButton;

namespace dialogs {

class LogBox;

class RunWindow : public QDialog {
  public:
    // `logPrefix` begins each line of the log box.
    RunWindow(unsigned templateId, Program program, std::u16string_view logPrefix, QWidget* parent);

    bool IsRunning() const { return worker_.IsRunning(); }
    // Closing waits for a run to end.
    void done(int result) override;

  protected:
    // Once, when the window first shows.
    virtual void OnFirstShow();
    virtual void OnBrowse() = 0;
    // The start button (Recover, Convert).
    virtual void OnStartButton() = 0;

    // Callable from the run's thread.
    void SetPathText(const QString& path);
    QString PathText() const;

    // The project chooser (ProjectChoice.h) from the path field; the project chosen goes
    // into the path field.
    void ChooseProject(const ProjectMarkers& markers);
    // Does `job` on the worker's thread while the controls are disabled.
    void RunInBackground(RunWorker::Job job);
    // An error box over the window, closed by its OK button; the window stays usable.
    QMessageBox* ShowErrorBox(const QString& text);

    const QIcon& Icon() const { return icon_; }
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void AddLogLine(const QString& line);
    void ShowProgress(qint64 done, qint64 total, const QString& step);
    void RunEnded(bool succeeded, const QString& errorText);
    // Asks whether to stop the run under way, and closes the window after it if so.
    void AskToStopAndClose();
    void SetWorking(bool working);
    void UpdateStartButton();
    void ShowAbout();
    void OpenProjectFolder();

    QIcon icon_;
    QLineEdit* path_ = nullptr;
    QPushButton* browse_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* openFolder_ = nullptr;
    QString finishedProject_;  // the project of the run that last succeeded
    LogBox* log_ = nullptr;
    QProgressBar* busy_ = nullptr;
    QLabel* status_ = nullptr;
    QElapsedTimer planned_;  // since the run told the work it plans
    QString logPrefix_;
    bool closeWhenDone_ = false;
    QString lastLine_;  // the log's last line: how the run ended
    bool initialised_ = false;
    bool working_ = false;
    // Last, so that it goes first: a run under way ends before the window's parts go.
    RunWorker worker_;
};

}  // namespace dialogs
