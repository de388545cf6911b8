// The window entry of a build without windows (one made without Qt 6).
#include "programs/Usage.h"
#include "programs/WindowEntry.h"

namespace programs {

int OpenSalvaneWindow(int&, char**, const shell::SalvaneCommandLine&,
                      std::u16string_view consoleUsage) {
    return ReportNoWindow(u"this build of the program has none.", consoleUsage);
}

int OpenVermutaWindow(int&, char**, const std::u16string&, std::u16string_view consoleUsage) {
    return ReportNoWindow(u"this build of the program has none.", consoleUsage);
}

}  // namespace programs
