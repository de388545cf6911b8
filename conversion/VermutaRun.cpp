#include "conversion/VermutaRun.h"

#include <array>

#include "conversion/ProjectConversion.h"
#include "storage/MessageText.h"
#include "storage/XeException.h"

namespace conversion {

using storage::CException;
using storage::CXeMiscException;
using storage::FindMessageText;

namespace {

// The text of an error as the run logs it: at most 999 characters.
std::u16string ErrorText(const CException& error) {
    std::array<char16_t, 1000> buffer{};
    if (!error.GetErrorMessage(buffer.data(), buffer.size())) {
        return {};
    }
    return buffer.data();
}

}  // namespace

void VermutaRun::AppendLogMessage(unsigned number) {
    AppendLogLine(FindMessageText(number).value_or(u""));
}

int VermutaRun::ConvertProject(const std::u16string& path) {
    ProjectConversion conversion(*this, path);
    try {
        conversion.CheckProjectFolder();
        conversion.LogStart();
        conversion.CheckTreeIsWritable();
        conversion.TakeOwnerLock();
        conversion.CollectFiles();
        conversion.PatchRecordTables();
        conversion.RenameTables();
        conversion.RenameIndexes();
    } catch (const CXeMiscException& error) {
        AppendLogLine(ErrorText(error));
        if (error.GetErrorNumber() != -1) {  // -1: converted already, nothing was touched
            conversion.Undo();
            return 0;
        }
    } catch (const CException& error) {
        AppendLogLine(ErrorText(error));
        conversion.Undo();
        return 0;
    } catch (...) {
        // Whatever else stops the run, the project is not left half converted.
        conversion.Undo();
        throw;
    }
    conversion.Commit();
    return 1;
}

}  // namespace conversion
