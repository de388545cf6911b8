// The converter's check (`vermuta --check`): every check a conversion makes, with
// nothing written, created, renamed or left behind. The owner lock is taken and let go
// within the check. It logs what a conversion would do, or the first reason it would
// fail with the error text and paths of a real run.
#pragma once

#include <string>

#include "basics/Run.h"

namespace conversion {

basics::CheckVerdict CheckConversion(basics::RunObserver& log, const std::u16string& path);

}  // namespace conversion
