#include "conversion/VermutaRun.h"

#include "basics/MessageNumbers.h"
#include "basics/MessageText.h"
#include "basics/XeException.h"
#include "conversion/ConverterError.h"
#include "conversion/ProjectConversion.h"

namespace conversion {

namespace msg = basics::msg;

using basics::CException;
using basics::FindMessageText;
using basics::FormatMessageText;

void VermutaRun::AppendLogMessage(unsigned number) {
    AppendLogLine(FindMessageText(number).value_or(u""));
}

int VermutaRun::ConvertProject(const std::u16string& path) {
    ProjectConversion conversion(*this, path);
    try {
        const ProjectConversion::Store store = conversion.CheckProjectFolder();
        const bool interrupted = conversion.WasInterrupted();
        if (store == ProjectConversion::Store::Version5 && !interrupted) {
            // Converted already: nothing to do and nothing touched, which is a success.
            AppendLogLine(FormatMessageText(msg::kAlreadyConverted, path));
            return 1;
        }
        conversion.LogStart();
        conversion.CheckTreeIsWritable();
        conversion.TakeOwnerLock();
        conversion.FinishInterruptedRun();
        if (store == ProjectConversion::Store::Version5) {
            // The interrupted run had converted the project; it is finished now.
            conversion.ReleaseOwnerLock();
            AppendLogLine(FormatMessageText(msg::kAlreadyConverted, path));
            return 1;
        }
        conversion.CollectFiles();
        conversion.BeginTransaction();
        conversion.PatchRecordTables();
        conversion.BeginRenaming();
        conversion.RenameTables();
        conversion.RenameIndexes();
        conversion.Commit();
    } catch (const CException& error) {
        AppendLogLine(LoggedErrorText(error));
        conversion.Undo();
        return 0;
    } catch (...) {
        // Whatever else stops the run, the project is not left half converted.
        conversion.Undo();
        throw;
    }
    conversion.Finish();
    return 1;
}

}  // namespace conversion
