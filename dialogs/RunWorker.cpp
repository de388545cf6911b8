#include "dialogs/RunWorker.h"

#include "chooser/QtText.h"

namespace dialogs {

RunWorker::RunWorker(QObject* parent) : QObject(parent) {
    runner_.moveToThread(&thread_);
    thread_.setObjectName(QStringLiteral("run"));
    // The end is told once the window has taken every line: both travel the same queue.
    connect(
        this, &RunWorker::Ended, this, [this] { running_ = false; }, Qt::QueuedConnection);
    thread_.start();
}

RunWorker::~RunWorker() {
    // The quit is queued behind a job under way, which ends first.
    thread_.quit();
    thread_.wait();
}

void RunWorker::Start(Job job) {
    if (running_) {
        return;
    }
    running_ = true;
    stopRequested_ = false;
    QMetaObject::invokeMethod(
        &runner_,
        [this, job = std::move(job)] {
            sent_ = {};
            const session::RunOutcome outcome = job(*this);
            emit Ended(outcome.succeeded, chooser::ToQt(outcome.errorText));
        },
        Qt::QueuedConnection);
}

void RunWorker::Log(const basics::LogLine& line) {
    emit LineLogged(chooser::ToQt(line.text));
}

void RunWorker::Progressed(const basics::Progress& progress) {
    // A window takes ten updates a second; more would cost the run time for nothing seen.
    constexpr std::chrono::milliseconds kEvery{100};
    const auto now = std::chrono::steady_clock::now();
    const bool newStep = progress.step != sent_.step || progress.number != sent_.number ||
                         progress.total != sent_.total;
    const bool ended = progress.total != 0 && progress.done == progress.total;
    if (!newStep && !ended && now - sentAt_ < kEvery) {
        return;
    }
    sent_ = progress;
    sentAt_ = now;
    emit ProgressMade(static_cast<qint64>(progress.done), static_cast<qint64>(progress.total),
                      chooser::ToQt(basics::StepText(progress)));
}

}  // namespace dialogs
