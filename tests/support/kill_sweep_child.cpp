// The child program of the kill sweep:
//   kill_sweep_child convert|recover PROJECT N COUNT-FILE
// runs a conversion or a recovery of PROJECT with the tests' message texts. With N > 0
// the process ends, as a kill would end it, before its Nth operating-system call of the
// run; with N = 0 the run goes to its end and the number of calls it made is written to
// COUNT-FILE. Exit code 0 after the run, whatever its result; 2 for wrong arguments.
#include <filesystem>
#include <fstream>
#include <string>

#include "conversion/conversion_fixture.h"
#include "platform/environment.h"
#include "platform/native_text.h"
#include "platform/testing/fault.h"
#include "recovery/recovery_fixture.h"

namespace {

// Runs `run` after the plan for call `nth`, or counts its calls into `countFile`.
template <typename Run>
int RunPlanned(std::int64_t nth, const std::u16string& countFile, Run run) {
    platform::fault::Reset();
    if (nth > 0) {
        platform::fault::EndProcessAtCall(nth);
    }
    run();
    if (nth == 0) {
        std::ofstream(std::filesystem::path(countFile)) << platform::fault::CallCount();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::u16string> arguments = platform::GetProgramArguments(argc, argv);
    if (arguments.size() != 5 || (arguments[1] != u"convert" && arguments[1] != u"recover")) {
        return 2;
    }
    const std::u16string& project = arguments[2];
    const std::int64_t nth = std::stoll(platform::ToUtf8(arguments[3]));
    if (arguments[1] == u"convert") {
        ConversionMessages texts;
        return RunPlanned(nth, arguments[4], [&] {
            LogRecorder run;
            conversion::ConvertProject(project, run);
        });
    }
    RecoveryMessages texts;
    return RunPlanned(nth, arguments[4], [&] {
        LogRecorder run;
        recovery::RecoverProject(project, run);
    });
}
