// Speed of the two runs on big generated projects: the conversion of a version-4
// project and the recovery of a damaged one, each on a fresh copy per iteration.
//
//   build/tools/quorvel-bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "conversion/Conversion.h"
#include "recovery/Recovery.h"
#include "tools/fixtures/DamagedProject.h"
#include "tools/fixtures/JournalBuilder.h"
#include "tools/fixtures/StoreBuilder.h"

namespace {

namespace fs = std::filesystem;

// The runs' lines are not looked at here.
class Silent final : public basics::RunObserver {
  public:
    void Log(const basics::LogLine&) override {}
};

fs::path Scratch(const std::string& name) {
    const fs::path folder = fs::temp_directory_path() / ("quorvel-bench-" + name);
    fs::remove_all(folder);
    return folder;
}

// A version-4 project whose largest record table holds `range(0)` records.
void ConvertProject(benchmark::State& state) {
    const auto records = static_cast<std::size_t>(state.range(0));
    const fs::path folder = Scratch("convert");
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(folder);
        fixtures::MakeVersion4Project(folder, records);
        Silent silent;
        state.ResumeTiming();
        if (!conversion::ConvertProject(folder.u16string(), silent).Succeeded()) {
            state.SkipWithError("the conversion failed");
        }
    }
    fs::remove_all(folder);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records * 2));
}
BENCHMARK(ConvertProject)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The damaged sample with `range(0)` extra files in many folders and a journal of as
// many file-created records.
void RecoverProject(benchmark::State& state) {
    const auto files = static_cast<std::size_t>(state.range(0));
    const fs::path folder = Scratch("recover");
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(folder);
        fixtures::MakeDamagedProject(folder);
        fixtures::JournalBuilder journal;
        for (std::size_t i = 0; i < files; ++i) {
            const std::string name = "bulk/" + std::to_string(i % 100) + "/" + std::to_string(i);
            fixtures::WriteFile(folder / (name + ".vhpt"), fixtures::MakeBytes(64, 1));
            if (i % 2 == 0) {
                journal.FileCreated(u"\\" + fs::path(name + ".vhpt").u16string());
            }
        }
        journal.WriteTo(folder / ".rcv" / "2.m");
        Silent silent;
        state.ResumeTiming();
        if (!recovery::RecoverProject(folder.u16string(), silent).Succeeded()) {
            state.SkipWithError("the recovery failed");
        }
    }
    fs::remove_all(folder);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files));
}
BENCHMARK(RecoverProject)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
