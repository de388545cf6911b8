// The converter's main dialog: the user fills the path field (typing or choosing) and
// presses Convert. The run is the same as the console's (ConversionSession).
#pragma once

#include <string>

#include "dialogs/RunDialog.h"
#include "session/ConversionSession.h"

namespace dialogs {

class CVermutaDlg : public RunDialog, public session::ConversionSession {
  public:
    explicit CVermutaDlg(QWidget* parent = nullptr);
    ~CVermutaDlg() override;

    // Each line carries the prefix "> ", as in the console.
    void AppendLogLine(const std::u16string& text) override;

  protected:
    void OnBrowse() override;
    void OnStartButton() override;
    // Converts the project in the path field.
    virtual void OnConvert();
};

}  // namespace dialogs
