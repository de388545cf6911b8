#include "storage/CheckRun.h"

#include "basics/MessageNumbers.h"
#include "basics/MessageText.h"
#include "storage/DiskView.h"

namespace storage {

namespace msg = basics::msg;

namespace {

// The run's account told as a check's: the lines that speak of the run as under way say
// what it would do instead.
class CheckLog final : public basics::RunObserver {
  public:
    explicit CheckLog(basics::RunObserver& log) : log_(log) {}

    void Log(const basics::LogLine& line) override {
        switch (line.message) {
            case msg::kRunBegins:
                basics::LogMessage(log_, msg::kCheckBegins);
                return;
            case msg::kRunSucceeded:
                return;  // the verdict says it
            case msg::kInterruptedCompleted:
                basics::LogMessage(log_, msg::kCheckCompletesRun);
                return;
            case msg::kInterruptedUndone:
                basics::LogMessage(log_, msg::kCheckUndoesRun);
                return;
            default:
                log_.Log(line);
        }
    }

    void Changed(const basics::Change& change) override {
        const std::u16string text = basics::FormatMessageTextV(change.message, change.args);
        basics::LogText(log_, text, change.message);
        log_.Changed(change);
    }

    // A check goes through the run's work as the run would, and shows how far it is.
    void Progressed(const basics::Progress& progress) override { log_.Progressed(progress); }

  private:
    basics::RunObserver& log_;
};

}  // namespace

basics::CheckVerdict CheckRun(basics::RunObserver& log, const CheckedRun& run,
                              std::optional<unsigned> nothingToDo) {
    DiskView view;
    CheckLog checkLog(log);
    const basics::RunResult result = run(view, checkLog);
    if (result.cancelled) {
        return basics::CheckVerdict::Cancelled;  // the run said that it stopped
    }
    if (!result.Succeeded()) {
        basics::LogMessage(log, msg::kCheckWouldFail);
        return basics::CheckVerdict::WouldFail;
    }
    if (view.Changed()) {
        basics::LogMessage(log, msg::kCheckFoundNothing);
        return basics::CheckVerdict::WorkToDo;
    }
    if (nothingToDo) {
        basics::LogMessage(log, *nothingToDo);
    }
    return basics::CheckVerdict::NothingToDo;
}

}  // namespace storage
