// The converter's main window: the user fills the path field (typing or choosing) and
// presses Convert. The work is the console's too (ConversionSession), done by the
// window's worker; each log line carries the prefix "> ", as in the console.
#pragma once

#include "dialogs/RunWindow.h"

namespace dialogs {

class ConversionWindow : public RunWindow {
  public:
    explicit ConversionWindow(QWidget* parent = nullptr);

  protected:
    void OnBrowse() override;
    void OnStartButton() override;
    // Converts the project in the path field.
    virtual void OnConvert();
};

}  // namespace dialogs
