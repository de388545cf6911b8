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
    QMetaObject::invokeMethod(
        &runner_,
        [this, job = std::move(job)] {
            const session::RunOutcome outcome = job(*this);
            emit Ended(outcome.succeeded, chooser::ToQt(outcome.errorText));
        },
        Qt::QueuedConnection);
}

void RunWorker::Log(const basics::LogLine& line) {
    emit LineLogged(chooser::ToQt(line.text));
}

}  // namespace dialogs
