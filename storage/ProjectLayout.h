// The names inside a project folder that both programs work with.
#pragma once

namespace storage {

inline constexpr char16_t kVersion4Marker[] = u"0.vhtb";  // table 0 of a version-4 store
inline constexpr char16_t kVersion5Marker[] = u"0.vhpt";  // table 0 of a version-5 store
inline constexpr char16_t kOwnerFolder[] = u".own";       // the lock, and the key files
inline constexpr char16_t kJournalFolder[] = u".rcv";
inline constexpr char16_t kJournalMask[] = u"*.m";

inline constexpr char16_t kTableSuffix[] = u".vhtb";   // version 4
inline constexpr char16_t kIndexSuffix[] = u".vhix";   // version 4
inline constexpr char16_t kTable5Suffix[] = u".vhpt";  // version 5
inline constexpr char16_t kIndex5Suffix[] = u".vhpi";  // version 5
inline constexpr char16_t kConversionBackupSuffix[] = u".vhod";
inline constexpr char16_t kBackupSuffix[] = u".old";  // an entry's earlier state
inline constexpr char16_t kKeySuffix[] = u".k";

}  // namespace storage
