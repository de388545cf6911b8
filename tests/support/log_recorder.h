// An observer of a run for tests: it keeps every line the run logs and every change it
// names, in order.
#pragma once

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

    std::vector<std::u16string> lines;
    std::vector<std::u16string> changes;
};
