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
inline constexpr int kInterruptedRun = 547;    // 251, P: the run that left its record could
                                               // not be ended
inline constexpr int kRecordWrite = 576;       // 251, P: this run's record could not be written
inline constexpr int kNoRoom = 578;            // 261, P, the room needed and free
inline constexpr int kBackupRename = 587;      // 258, T, backup
inline constexpr int kBackupCopy = 591;        // 251, backup, T: the backup cannot be read
inline constexpr int kOpenTable = 596;         // 251, T: the new table cannot be made
inline constexpr int kTableFlush = 599;        // 251, T
inline constexpr int kStageChange = 684;       // 258, P: the record's stage could not change
inline constexpr int kSyncFolder = 687;        // 251, a folder whose entries could not be flushed
inline constexpr int kTableRename = 691;       // 258, T, new name
inline constexpr int kIndexRename = 698;       // 258, I, new name

// Patching one record table. The patch streams the table, so the seeks of patching
// record by record (634, 652 and 658) no longer happen; their numbers stay unused.
inline constexpr int kIndexHeader = 606;   // 251, I
inline constexpr int kIndexSeek = 611;     // 251, I
inline constexpr int kIndexEntry = 619;    // 251, I: an entry could not be read whole
inline constexpr int kVersionRead = 639;   // 259, T, I: the backup's bytes could not be read
inline constexpr int kVersionValue = 646;  // 250, T: byte 37 is not 0, or 38 not 4 or 5
inline constexpr int kVersionWrite = 655;  // 259, T: writing the table failed
inline constexpr int kRecordRead = 663;    // 250, T, I: a record does not fit the table
inline constexpr int kCrcSeek = 668;       // 259, T, I: going back to a long record's CRC
inline constexpr int kCrcWrite = 671;      // 259, T: writing a long record's CRC

}  // namespace line

}  // namespace conversion
