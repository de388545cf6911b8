// Numbers of the project chooser's texts in the language libraries.
#pragma once

namespace chooser::text {

inline constexpr unsigned kTitle = 304;  // given by the window that opens the chooser
inline constexpr unsigned kCancel = 4001;
inline constexpr unsigned kTypeLabel = 4002;
inline constexpr unsigned kNameLabel = 4003;
inline constexpr unsigned kFolderLabel = 4004;
inline constexpr unsigned kOpen = 4008;
inline constexpr unsigned kFilterDescription =
    4010;  // "Quorvel Projects"; the code adds "(*.mdpj)"
// Salvane's: a version-4 project is converted with Vermuta before it can be recovered.
inline constexpr unsigned kVersion4Project = 4011;

}  // namespace chooser::text
