// What the windows' tests share: the Qt application on the offscreen platform, the
// English libraries of the build, and ways to act on a modal window while it runs.
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "support/message_fixture.h"

namespace dialogs {
class RunWindow;
}

// Installs the build's English library of a program, with changes, for one test.
class EnglishTexts {
  public:
    explicit EnglishTexts(std::u16string_view fileName, const LibraryChanges& changes = {});
    ~EnglishTexts();
    EnglishTexts(const EnglishTexts&) = delete;
    EnglishTexts& operator=(const EnglishTexts&) = delete;
};

// The text of a message of the installed library.
std::u16string Text(unsigned number);

// The lines of a window's log box.
std::vector<std::u16string> LogLines(const QWidget& window);
// Waits until the window's run has ended (a failed wait fails the test).
void WaitForRunEnd(const dialogs::RunWindow& window);

// Waits, with the window's events going on, until a run is held by a planned pause.
bool WaitUntilRunPaused();

// Runs `action` on the next modal window of type T once it shows, inside its modal
// loop. Should a window still be open after some seconds, it is closed and the test fails.
void WhenModalShows(const std::string& name, const std::function<bool(QWidget&)>& matches,
                    const std::function<void(QWidget&)>& action);
template <typename T>
void WhenShows(const std::function<void(T&)>& action) {
    WhenModalShows(
        typeid(T).name(), [](QWidget& widget) { return dynamic_cast<T*>(&widget) != nullptr; },
        [action](QWidget& widget) { action(dynamic_cast<T&>(widget)); });
}

// Clicks the child button `name` of a window.
void Click(QWidget& window, const char* name);
