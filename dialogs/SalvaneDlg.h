// The recovery tool's main dialog. Manual (no project given): the user fills the path
// field and presses Recover. Automatic (a project given): the dialog recovers it by
// itself once it shows; in desktop mode it first copies it to the desktop and recovers
// the copy. The run is the same as the console's (RecoverySession).
#pragma once

#include <string>

#include "dialogs/RunDialog.h"
#include "session/RecoverySession.h"

namespace dialogs {

class CSalvaneDlg : public RunDialog, public session::RecoverySession {
  public:
    CSalvaneDlg(int autoStart, std::u16string path, int desktop, QWidget* parent = nullptr);
    ~CSalvaneDlg() override;

    void AppendLogLine(const std::u16string& text) override;

  protected:
    void OnInitDialog() override;
    void OnBrowse() override;
    void OnStartButton() override;
    // Recovers the project in the path field.
    virtual void OnStart();
    // The automatic start, posted once when the dialog first shows.
    virtual void OnAutoStart();
    void ShowTarget(const std::u16string& target) override;

  private:
    int autoStart_;
    std::u16string path_;
    int desktop_;
};

}  // namespace dialogs
