// Numbers of the project chooser's texts in the language libraries.
#pragma once

namespace chooser::text {

inline constexpr unsigned kTitle = 304;  // given by the window that opens the chooser
inline constexpr unsigned kCancel = 4001;
inline constexpr unsigned kTypeLabel = 4002;
inline constexpr unsigned kNameLabel = 4003;
inline constexpr unsigned kFolderLabel = 4004;
inline constexpr unsigned kOpen = 4008;

}  // namespace chooser::text
