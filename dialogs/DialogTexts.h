// The texts of the windows, all from the program's language library: dialog texts by
// template and control ("111.132"), messages by number. A text the library lacks is the
// English library's, else empty; the shipped libraries hold every one (their tests say so).
#pragma once

#include <QString>

namespace dialogs {

// Dialog templates.
inline constexpr unsigned kAboutTemplate = 110;
inline constexpr unsigned kMainTemplate = 111;
inline constexpr unsigned kAutomaticTemplate = 112;  // the recovery tool's, given a project
inline constexpr unsigned kInitialMessageTemplate = 113;

// Controls of the templates; 0 is a template's title.
inline constexpr unsigned kTitle = 0;
inline constexpr unsigned kOkButton = 1;
inline constexpr unsigned kPathField = 130;
inline constexpr unsigned kBrowseButton = 131;
inline constexpr unsigned kStartButton = 132;
inline constexpr unsigned kLogBox = 133;
inline constexpr unsigned kOpenFolderButton = 134;  // after a run that succeeded
inline constexpr unsigned kExplanation = 1000;
inline constexpr unsigned kPathLabel = 1001;

// Messages that only the windows show.
inline constexpr unsigned kAboutItem = 240;        // the about button (the system menu's item)
inline constexpr unsigned kClosingAfterRun = 308;  // the window closes once the run ended
inline constexpr unsigned kStopQuestion = 310;     // closing during a run: stop it?
inline constexpr unsigned kStopButton = 311;
inline constexpr unsigned kGoOnButton = 312;
inline constexpr unsigned kCancelButton = 313;  // stops the run under way

QString DialogText(unsigned templateId, unsigned control);
QString MessageText(unsigned number);

}  // namespace dialogs
