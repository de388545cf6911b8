// The programs' own icons, built into the program in every size they are shown at.
#pragma once

#include <QIcon>

namespace dialogs {

enum class Program { Salvane, Vermuta };

QIcon ProgramIcon(Program program);

}  // namespace dialogs
