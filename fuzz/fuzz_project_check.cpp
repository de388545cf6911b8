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
    const CheckedProgram program =
        data[0] % 2 == 0 ? CheckedProgram::Recovery : CheckedProgram::Conversion;
    fixtures::ByteChoices choices(std::span(data + 1, size - 1));
    const TempFolder folder(fuzz::TemporaryBase(), fuzz::kFolderPrefix);
    const Agreement agreement = CheckAgainstRun(program, folder.Path(), choices);
    fuzz::Require(agreement.disagreement.empty(),
                  "the check foretells its run: " + agreement.disagreement);
    return 0;
}
