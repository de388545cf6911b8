// Numbers of the texts in the language libraries.
#pragma once

namespace basics::msg {

inline constexpr unsigned kVersion = 1;           // must read "6.4"
inline constexpr unsigned kDamaged = 250;         // a file is damaged
inline constexpr unsigned kCannotAccess = 251;    // cannot read, write, open, delete or move
inline constexpr unsigned kNotProject = 253;      // not a project, or a needed entry missing
inline constexpr unsigned kCopyFailed = 254;      // the desktop copy failed
inline constexpr unsigned kNoDesktop = 255;       // the desktop folder cannot be found
inline constexpr unsigned kInternalError = 256;   // format: source name (8-bit), line
inline constexpr unsigned kOwnerLocked = 257;     // the owner folder cannot be opened
inline constexpr unsigned kRenameFailed = 258;    // a rename failed
inline constexpr unsigned kTableReadWrite = 259;  // a read or write of a record table failed
inline constexpr unsigned kFileError = 260;       // format: the file a replay failed at
inline constexpr unsigned kNoRoom = 261;          // followed by the path and kRoomNeeded
inline constexpr unsigned kRoomNeeded = 262;      // format: MB needed, tenths; MB free, tenths
// The operating system's cause of a failure, on a line after the run's message (Cause.h).
inline constexpr unsigned kCauseNoSpace = 270;
inline constexpr unsigned kCauseReadOnlyDisk = 271;
inline constexpr unsigned kCausePermission = 272;
inline constexpr unsigned kCauseHeld = 273;  // another program holds the file
inline constexpr unsigned kCauseTooLong = 274;
inline constexpr unsigned kCauseInputOutput = 275;
inline constexpr unsigned kCauseVanished = 276;
inline constexpr unsigned kCauseExists = 277;         // the new name is taken
inline constexpr unsigned kCauseFolderInPlace = 278;  // a folder where a file belongs
inline constexpr unsigned kCauseFileInPlace = 279;    // a file where a folder belongs
inline constexpr unsigned kCauseLink = 280;           // a link, never followed
inline constexpr unsigned kCauseOther = 281;          // format: the error number
inline constexpr unsigned kRunBegins = 300;           // followed by the path
inline constexpr unsigned kRunSucceeded = 301;
inline constexpr unsigned kRunFailed = 302;
inline constexpr unsigned kDesktopCopy = 303;           // format: the copy's name
inline constexpr unsigned kAlreadyConverted = 305;      // format: the project path
inline constexpr unsigned kInterruptedCompleted = 306;  // an interrupted conversion was finished
inline constexpr unsigned kInterruptedUndone = 307;     // an interrupted conversion was undone
inline constexpr unsigned kRunStopped = 309;            // the run was asked to stop, and did

// The steps that a run's progress names; never logged.
inline constexpr unsigned kStepChecking = 340;  // the project is checked and measured
inline constexpr unsigned kStepTable = 341;     // format: the table's number, the tables
inline constexpr unsigned kStepRenaming = 342;  // the converted files take their names
inline constexpr unsigned kStepJournal = 343;   // format: the journal's number, the journals
inline constexpr unsigned kStepBackups = 344;   // the old backups are deleted
inline constexpr unsigned kStepKeyFiles = 345;  // the key files are repaired
inline constexpr unsigned kTimeLeft = 346;      // format: minutes, seconds

// The check (--check), which changes nothing.
inline constexpr unsigned kCheckBegins = 320;           // followed by the path
inline constexpr unsigned kCheckCompletesRun = 321;     // an interrupted run would be completed
inline constexpr unsigned kCheckUndoesRun = 322;        // an interrupted run would be undone
inline constexpr unsigned kCheckRecordTable = 323;      // format: the table, its records
inline constexpr unsigned kCheckConversionPlan = 324;   // format: records, record tables,
                                                        // tables, indexes
inline constexpr unsigned kCheckFoundNothing = 325;     // nothing would stop the run
inline constexpr unsigned kCheckWouldFail = 326;        // the run would stop; nothing changed
inline constexpr unsigned kCheckJournal = 327;          // format: the journal, its records
inline constexpr unsigned kCheckUnframedJournal = 328;  // format: the journal
inline constexpr unsigned kCheckResumedJournal = 329;   // format: the journal
inline constexpr unsigned kCheckBackup = 330;           // format: the backup
inline constexpr unsigned kCheckKeyCreated = 331;       // format: the key file
inline constexpr unsigned kCheckKeyRewritten = 332;     // format: the key file
inline constexpr unsigned kCheckKeyDeleted = 333;       // format: the key file
inline constexpr unsigned kCheckNothingToRecover = 334;
inline constexpr unsigned kCheckStaleMark = 335;  // format: the mark

}  // namespace basics::msg
