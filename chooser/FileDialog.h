// The programs' Open dialog: Qt's own file dialog widget (never the desktop's, so that its
// notifications exist on every desktop) with the filter for Quorvel projects, its labels
// from the program's language library, opened near the mouse cursor, and one virtual
// operation for each notification, which ProjectDialog overrides to choose project
// folders. Qt's signals stand for the original platform's messages: currentChanged is the
// selection, a new root of the dialog's file model the folder (directoryEntered misses a
// folder name typed and opened), filterSelected the type, the name box's edits the file
// name, and the dialog's accept the file accepted.
//
// Failure: operations that need the dialog open, or closed, raise error 256 with the
// source "DbFileDialog" and their line; a text the language library lacks raises
// XeMissingTextError. DoModal gives 2 for a cancelled dialog.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "chooser/FileFilters.h"

class QFileDialog;
class QWidget;

namespace chooser {

// Flags of a run, with the original platform's values.
inline constexpr std::uint32_t kFlagHideReadOnly = 0x00000004;
inline constexpr std::uint32_t kFlagEnableHook = 0x00000020;
inline constexpr std::uint32_t kFlagAllowMultiSelect = 0x00000200;
inline constexpr std::uint32_t kFlagExplorer = 0x00080000;
inline constexpr std::uint32_t kFlagEnableSizing = 0x00800000;

// The controls whose texts come from the language library.
enum ControlId : int {
    kControlOpen = 1,
    kControlCancel = 2,
    kControlHelp = 1038,
    kControlTypeLabel = 1089,
    kControlNameLabel = 1090,
    kControlFolderLabel = 1091,
};

// Names in and out hold at most this many characters, their end included.
inline constexpr std::size_t kFileNameCapacity = 12288;

class FileDialog {
  public:
    // `initialFileName` (a path, a name or a pattern such as /home/ann/*.mdpj) sets where
    // the dialog starts; without an owner the active window owns it; null texts are empty.
    FileDialog(const char16_t* initialFileName, QWidget* owner, const char16_t* title);
    virtual ~FileDialog();
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    // Runs the dialog: 1 when the user chose, 2 when the dialog was cancelled.
    virtual int DoModal();
    // While open, the path of the selected entry, else of the name in the name box; once
    // closed, the path chosen. Not with kFlagAllowMultiSelect (line 349).
    virtual std::u16string GetPathName() const;
    // Appends the chosen paths; with kFlagAllowMultiSelect only once closed (line 300).
    virtual void GetFileNames(std::vector<std::u16string>& names) const;
    // The text of the name box; the dialog must be open (line 386).
    virtual std::u16string GetFileSpec() const;
    // The folder the dialog shows; the dialog must be open (line 420).
    virtual std::u16string GetFolderPath() const;
    // Puts `text` into the name box (under Wine an empty text is a blank); the dialog must
    // be open (line 448).
    virtual void SetFileNameText(const char16_t* text);
    // The filter of the run (0-based).
    virtual int GetFilterIndex() const;
    virtual bool GetFilterExtension(std::u16string& extension, int filter) const;
    virtual void FindFiltersForExtension(std::set<int>& filters,
                                         std::u16string_view extension) const;
    virtual void SetOwner(QWidget* owner);
    virtual void SetFilter(const char16_t* filter);
    // The name the dialog starts with, cut to 12287 characters; null empties it.
    virtual void SetFileName(const char16_t* name);
    virtual std::uint32_t GetFlags() const;
    virtual void SetFlags(std::uint32_t flags);
    virtual void SetTitle(const char16_t* title);

    // When the dialog first shows: its labels from the language library, its place near
    // the cursor. A result of 0 closes it again.
    virtual int OnInitDialog();
    virtual void OnFileNameOK();
    virtual void OnDestroy();
    virtual void OnSelChanged();
    virtual void OnFileNameChanged();
    // The type changed to filter `filter` (0-based): a name in the name box whose extension
    // belongs to another filter gets this one's.
    virtual void OnTypeChanged(int filter);
    virtual void OnFolderChanged();
    // The program's text for one of the controls; empty for others.
    virtual std::u16string GetControlText(int control) const;

    // The Qt dialog while DoModal runs; null otherwise.
    QFileDialog* GetDialogWindow() const { return dialog_; }

  protected:
    // Ends the running dialog as the Open button would, without a name of its own.
    void EndWithOpen();
    // The path with every symbolic link on it resolved; the path itself when it cannot be.
    static std::u16string RealPathOf(const std::u16string& path);

  private:
    class Window;

    void RequireOpen(int line) const;
    void RequireClosed(int line) const;
    // A notification of the type: only a change of the index counts.
    void TypeSelected(int filter);

    std::u16string fileName_;  // the name in, the path chosen out
    std::vector<std::u16string> chosen_;
    FileFilters filters_;
    int filterIndex_ = 0;  // 1-based; 0 until a run chose one
    int lastFilterIndex_ = -1;
    std::u16string defaultExtension_;
    std::u16string title_;
    QWidget* owner_ = nullptr;
    std::uint32_t flags_ = kFlagHideReadOnly | kFlagEnableHook | kFlagExplorer | kFlagEnableSizing;
    bool placeNearCursor_ = true;
    std::u16string currentPath_;  // of the entry last reported as selected
    QFileDialog* dialog_ = nullptr;
};

}  // namespace chooser
