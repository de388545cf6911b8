// Each program's check against its run, on whole projects: the input's first byte chooses
// the program, the rest are the choices of the maker of a project of every kind
// (tools/fixtures/RandomProject.h). The check changes nothing, and its verdict, log and
// changes are what the run then does.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_support.h"
#include "support/check_agreement.h"
#include "support/temp_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool textsInstalled = (fuzz::InstallRunTexts(), true);
    (void)textsInstalled;
    if (size == 0) {
        return 0;
    }
    const bool recovery = data[0] % 2 == 0;
    fixtures::ByteChoices choices(std::span(data + 1, size - 1));
    TempFolder folder(fuzz::TemporaryBase(), fuzz::kFolderPrefix);
    const std::filesystem::path project = folder.Path() / "p.mdpj";
    Agreement agreement;
    if (recovery) {
        const fixtures::MadeProject made = fixtures::MakeRandomRecoveryProject(project, choices);
        LeaveRandomMark(project, choices);
        agreement = CheckRecoveryAgainstRun(project, made);
    } else {
        const fixtures::MadeProject made = fixtures::MakeRandomVersion4Project(project, choices);
        InterruptConversionRandomly(project, choices);
        agreement = CheckConversionAgainstRun(project, made);
    }
    fuzz::Require(agreement.disagreement.empty(),
                  "the check foretells its run: " + agreement.disagreement);
    return 0;
}
