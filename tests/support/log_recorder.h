// An observer of a run for tests: it keeps every line the run logs and every change it
// names, in order, and what it saw of the run's progress.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basics/MessageText.h"
#include "basics/Run.h"

class LogRecorder final : public basics::RunObserver {
  public:
    void Log(const basics::LogLine& line) override { lines.emplace_back(line.text); }
    // A change as the installed texts tell it; "#<message>" when they lack it.
    void Changed(const basics::Change& change) override {
        const std::optional<std::u16string> format = basics::FindMessageText(change.message);
        changes.push_back(format ? basics::FormatStringV(*format, change.args)
                                 : u"#" + basics::FormatString(u"%u", change.message));
    }

    // Kept in short, since a run tells its progress for every record.
    void Progressed(const basics::Progress& progress) override {
        // Steps before the plan come with no total.
        if (progress.total != last.total && progress.total != 0) {
            ++plans;
        } else if (progress.done < last.done) {
            wentBack = true;
        }
        passedTotal = passedTotal || progress.done > progress.total;
        if (steps.empty() || progress.step != last.step || progress.number != last.number) {
            steps.push_back(progress);
        }
        last = progress;
    }

    std::vector<std::u16string> lines;
    std::vector<std::u16string> changes;
    // What the run told of its progress: how often it planned a total, whether what was
    // done ever went back or passed the total, where it ended, and each step it entered.
    int plans = 0;
    bool wentBack = false;
    bool passedTotal = false;
    basics::Progress last;
    std::vector<basics::Progress> steps;
};
