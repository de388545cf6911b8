// The programs' own icons, drawn from the SVG files built into the program.
#pragma once

#include <QIcon>

namespace dialogs {

enum class Program { Salvane, Vermuta };

QIcon ProgramIcon(Program program);

}  // namespace dialogs
