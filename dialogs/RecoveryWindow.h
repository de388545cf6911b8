// The recovery tool's main window. Manual (no project given): the user fills the path
// field and presses Recover. Automatic (a project given): the window recovers it by
// itself once it shows; in desktop mode it first copies it to the desktop and recovers
// the copy. The work is the console's too (RecoverySession), done by the window's worker.
#pragma once

#include <string>

#include "dialogs/RunWindow.h"

namespace dialogs {

class RecoveryWindow : public RunWindow {
  public:
    RecoveryWindow(int autoStart, std::u16string path, int desktop, QWidget* parent = nullptr);

  protected:
    void OnFirstShow() override;
    void OnBrowse() override;
    void OnStartButton() override;
    // Recovers the project in the path field.
    virtual void OnStart();
    // The automatic start, posted once when the window first shows.
    virtual void OnAutoStart();

  private:
    int autoStart_;
    std::u16string path_;
    int desktop_;
};

}  // namespace dialogs
