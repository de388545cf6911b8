// Where the converter raises each of its errors. The numbers appear in the error
// reports ("Error:VermutaDlg(<line>)") that users quote to support, so they never change.
#pragma once

namespace conversion {

namespace line {

// The run.
inline constexpr int kNotAFolder = 534;        // 253, P
inline constexpr int kNoVersion4Marker = 529;  // 253, P/0.vhtb
inline constexpr int kFolderProbe = 146;       // 251, the folder
inline constexpr int kFileAccess = 169;        // 251, the file
inline constexpr int kNoOwnerFolder = 551;     // 257, owner folder
inline constexpr int kOwnerLocked = 566;       // 257, owner folder
inline constexpr int kListing = 573;           // 251, a folder that could not be listed whole
inline constexpr int kUnusableRecord = 543;    // 250 or 251, an interrupted run's record
inline constexpr int kInterruptedRun = 547;    // 251, that record: the run could not be ended
inline constexpr int kRecordWrite = 576;       // 251, the record of this run
inline constexpr int kBackupRename = 587;      // 258, T, backup
inline constexpr int kBackupCopy = 591;        // 251, backup, T
inline constexpr int kOpenTable = 596;         // 251, T
inline constexpr int kTableFlush = 599;        // 251, T
inline constexpr int kStageChange = 684;       // 258, the record, its renaming-stage name
inline constexpr int kSyncFolder = 687;        // 251, a folder whose entries could not be flushed
inline constexpr int kTableRename = 691;       // 258, T, new name
inline constexpr int kIndexRename = 698;       // 258, I, new name

// Patching one record table.
inline constexpr int kIndexHeader = 606;       // 251, I
inline constexpr int kIndexSeek = 611;         // 251, I
inline constexpr int kIndexEntry = 619;        // 251, I
inline constexpr int kVersionSeek = 634;       // 250, T, I
inline constexpr int kVersionRead = 639;       // 259, T, I
inline constexpr int kVersionValue = 646;      // 250, T
inline constexpr int kVersionSeekAgain = 652;  // 259, T, I
inline constexpr int kVersionWrite = 655;      // 259, T
inline constexpr int kRecordSeek = 658;        // 259, T, I
inline constexpr int kRecordRead = 663;        // 250, T, I
inline constexpr int kCrcSeek = 668;           // 259, T, I
inline constexpr int kCrcWrite = 671;          // 259, T

}  // namespace line

}  // namespace conversion
