// The converter's check against the conversion, on a version-4 project whose record table
// 4.vhtb and its index are any bytes: the check changes nothing, inside the project or
// beside it, and foretells the conversion that follows it: "would fail" exactly when the
// conversion fails, with the very error report the conversion logs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "conversion/Conversion.h"
#include "fuzz_inputs.h"
#include "fuzz_support.h"
#include "platform/native_text.h"
#include "support/log_recorder.h"
#include "tools/fixtures/StoreBuilder.h"

namespace {

namespace fs = std::filesystem;

using basics::CheckVerdict;

const fuzz::ScratchArea& Area() {
    static const fuzz::ScratchArea area(
        "p.mdpj", [](const fs::path& project) { fixtures::MakeVersion4Project(project, 6); },
        [](const fs::path& outside) { WriteBytes(outside / "4.vhtb", "another project's"); });
    return area;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool textsInstalled = (fuzz::InstallRunTexts(), true);
    (void)textsInstalled;
    const fuzz::ScratchArea& area = Area();
    const fuzz::RecordTableInput input = fuzz::DecodeRecordTableInput({data, size});
    fuzz::WriteNewFile(area.Project() / "4.vhtb", input.table);
    fuzz::WriteNewFile(area.Project() / "4.vhix", input.index);

    const TreeSnapshot before = fuzz::PictureTree(area.Project());
    LogRecorder check;
    const CheckVerdict verdict = conversion::CheckConversion(area.P(), check);
    const TreeSnapshot afterCheck = fuzz::PictureTree(area.Project());
    if (afterCheck != before) {
        fuzz::Fail("the check changed the project: " + fuzz::FirstDifference(before, afterCheck));
    }
    area.RequireOutsideUnchanged();

    LogRecorder run;
    const bool converted = conversion::ConvertProject(area.P(), run).Succeeded();
    area.RequireOutsideUnchanged();
    const std::string logs = "; the check: " + fuzz::JoinedLines(check.lines) +
                             "; the conversion: " + fuzz::JoinedLines(run.lines);
    if (converted == (verdict == CheckVerdict::WouldFail) || verdict == CheckVerdict::NothingToDo) {
        fuzz::Fail("the check foretells whether the conversion fails" + logs);
    }
    if (verdict == CheckVerdict::WouldFail &&
        (check.lines.size() < 2 ||
         std::find(run.lines.begin(), run.lines.end(), check.lines[check.lines.size() - 2]) ==
             run.lines.end())) {
        fuzz::Fail("the check fails with the conversion's error report" + logs);
    }
    area.ResetProject();
    return 0;
}
