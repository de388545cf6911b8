// The runs of a window, on a thread of their own, as Qt's threaded examples keep theirs: the
// worker owns the thread, a job it is given runs there with the worker as its observer, and
// each log line, the run's progress (ten times a second at most, and at each new step),
// then the job's end, reach the window by queued signals, in order. Destroying the worker
// waits for a job under way to end, so no window has to remember to.
#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>

#include "basics/Run.h"
#include "session/RunOutcome.h"

namespace dialogs {

class RunWorker final : public QObject, public basics::RunObserver {
    Q_OBJECT

  public:
    // A job: a session's work, told whom to report to.
    using Job = std::function<session::RunOutcome(basics::RunObserver&)>;

    explicit RunWorker(QObject* parent = nullptr);
    ~RunWorker() override;
    RunWorker(const RunWorker&) = delete;
    RunWorker& operator=(const RunWorker&) = delete;

    // Whether a job was started and its end not yet told.
    bool IsRunning() const { return running_; }
    // Does `job` on the worker's thread; nothing while a job runs.
    void Start(Job job);
    // Asks the job under way to stop where it safely can.
    void RequestStop() { stopRequested_ = true; }

    // On the worker's thread, from the job.
    void Log(const basics::LogLine& line) override;
    void Progressed(const basics::Progress& progress) override;
    bool StopRequested() override { return stopRequested_; }

  signals:
    void LineLogged(const QString& line);
    // How far the run is: `done` of `total` (0: not known yet), and the step's text.
    void ProgressMade(qint64 done, qint64 total, const QString& step);
    // The job's end: whether it succeeded, and the text of its error box (or none).
    void Ended(bool succeeded, const QString& errorText);

  private:
    QThread thread_;
    QObject runner_;  // lives on the thread; the jobs are queued to it
    bool running_ = false;
    std::atomic<bool> stopRequested_{false};
    // On the run's thread: what was last sent of the progress, and when.
    basics::Progress sent_;
    std::chrono::steady_clock::time_point sentAt_;
};

}  // namespace dialogs
