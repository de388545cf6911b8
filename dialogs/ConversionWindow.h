// The converter's main window: the user fills the path field (typing or choosing, or the
// program is given a project, which fills it) and presses Convert. The work is the console's too
// (ConversionSession), done by the window's worker; each log line carries the prefix "> ", as in
// the console.
#pragma once

#include <string>

#include "dialogs/RunWindow.h"

namespace dialogs {

class ConversionWindow : public RunWindow {
  public:
    // `project`: the path field's first text; a conversion starts only with Convert.
    explicit ConversionWindow(const std::u16string& project = {}, QWidget* parent = nullptr);

  protected:
    void OnBrowse() override;
    void OnStartButton() override;
    // Converts the project in the path field.
    virtual void OnConvert();
};

}  // namespace dialogs
