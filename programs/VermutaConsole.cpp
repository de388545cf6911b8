#include "programs/VermutaConsole.h"

#include <exception>

#include "platform/native_text.h"
#include "shell/ConsoleMode.h"
#include "storage/MessageNumbers.h"
#include "storage/XeException.h"

namespace programs {

namespace msg = storage::msg;

using shell::kExitFailed;
using shell::kExitSucceeded;
using shell::WriteConsoleError;
using shell::WriteConsoleLogLine;

using storage::XeMissingTextError;

void VermutaConsole::AppendLogLine(const std::u16string& text) {
    WriteConsoleLogLine(u"> ", text);
}

int VermutaConsole::Run(const std::u16string& path) {
    try {
        const int result = ConvertProject(path);
        AppendLogMessage(result != 0 ? msg::kRunSucceeded : msg::kRunFailed);
        return result != 0 ? kExitSucceeded : kExitFailed;
    } catch (const XeMissingTextError& error) {
        AppendLogMessage(msg::kRunFailed);
        WriteConsoleError(error.Text());
    } catch (const std::exception& error) {
        AppendLogMessage(msg::kRunFailed);
        std::u16string text;
        platform::FromUtf8(error.what(), text);
        WriteConsoleError(text);
    }
    return kExitFailed;
}

}  // namespace programs
