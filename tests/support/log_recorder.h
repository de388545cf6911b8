// An observer of a run for tests: it keeps every line the run logs and every change it
// names, in order.
#pragma once

#include <string>
#include <vector>

#include "basics/Run.h"

class LogRecorder final : public basics::RunObserver {
  public:
    void Log(const basics::LogLine& line) override { lines.emplace_back(line.text); }
    void Change(const basics::LogLine& line) override { changes.emplace_back(line.text); }

    std::vector<std::u16string> lines;
    std::vector<std::u16string> changes;
};
