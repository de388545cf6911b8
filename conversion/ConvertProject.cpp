#include "conversion/Conversion.h"

#include "basics/MessageNumbers.h"
#include "basics/MessageText.h"
#include "conversion/ConverterError.h"
#include "conversion/ProjectConversion.h"
#include "storage/CheckRun.h"

namespace conversion {

namespace msg = basics::msg;

using basics::Failure;
using basics::LogText;

namespace {

// The failure's report comes first in the log, then what the undo logs. A report that
// cannot be made (a text the library lacks) does not keep the undo from running.
void LogThenUndo(basics::RunObserver& observer, const Failure& failure,
                 ProjectConversion& conversion) {
    try {
        LogText(observer, LoggedErrorText(failure));
    } catch (...) {
        conversion.Undo();
        throw;
    }
    conversion.Undo();
}

}  // namespace

basics::RunResult ConvertProject(const std::u16string& path, basics::RunObserver& observer,
                                 storage::FileSystem& files) {
    ProjectConversion conversion(files, observer, path);
    try {
        const ProjectConversion::Store store = conversion.CheckProjectFolder();
        const bool interrupted = conversion.WasInterrupted();
        if (store == ProjectConversion::Store::Version5 && !interrupted) {
            // Converted already: nothing to do and nothing touched, which is a success.
            conversion.LogConverted();
            return {};
        }
        conversion.LogStart();
        conversion.CheckTreeIsWritable();
        conversion.TakeOwnerLock();
        conversion.FinishInterruptedRun();
        if (store == ProjectConversion::Store::Version5) {
            // The interrupted run had converted the project; it is finished now.
            conversion.ReleaseOwnerLock();
            conversion.LogConverted();
            return {};
        }
        conversion.CollectFiles();
        conversion.PlanWork();
        conversion.BeginTransaction();
        conversion.PatchRecordTables();
        conversion.BeginRenaming();
        conversion.RenameTables();
        conversion.RenameIndexes();
        conversion.Commit();
    } catch (const Failure& failure) {
        LogThenUndo(observer, failure, conversion);
        return {failure};
    } catch (const basics::StopRequest&) {
        // Stopped between two steps: undone as a failed step is, then told.
        conversion.Undo();
        basics::LogMessage(observer, msg::kRunStopped);
        return {std::nullopt, true};
    } catch (...) {
        // Whatever else stops the run, the project is not left half converted.
        conversion.Undo();
        throw;
    }
    conversion.Finish();
    return {};
}

basics::CheckVerdict CheckConversion(const std::u16string& path, basics::RunObserver& observer) {
    return storage::CheckRun(
        observer,
        [&path](storage::FileSystem& view, basics::RunObserver& watcher) {
            return ConvertProject(path, watcher, view);
        },
        std::nullopt);
}

}  // namespace conversion
