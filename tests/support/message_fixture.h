// Language-library fixtures: install a library made of chosen texts as the source of
// message texts, and find the shipped libraries that the build copies beside the programs.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "shell/ResourceLibrary.h"

using TestMessages = std::initializer_list<std::pair<unsigned, std::u16string>>;

// Library file text holding the given texts, one "number<TAB>text" line each, escaped.
std::string MakeLibraryText(TestMessages messages);

// A library holding exactly the given texts. Fails the running test when a text cannot
// be stored in a library (a control character other than TAB, LF and CR, or an unpaired
// surrogate).
std::shared_ptr<const shell::ResourceLibrary> MakeTestLibrary(TestMessages messages);

// Makes a library of the given texts the source of every message text.
void InstallTestMessages(TestMessages messages);

// Installs the given texts for one scope; when it ends no library is installed, so that
// the next test starts without texts.
class ScopedTestMessages {
  public:
    explicit ScopedTestMessages(TestMessages messages);
    ~ScopedTestMessages();
    ScopedTestMessages(const ScopedTestMessages&) = delete;
    ScopedTestMessages& operator=(const ScopedTestMessages&) = delete;
};

// The folder of the built programs: $QUORVEL_TEST_BIN (ctest sets it), else the
// programs' folder of the build that made the tests.
std::u16string TestBinFolder();

// The build's copy of a shipped library: <bin>/LangId/<language>/<fileName>.
std::u16string ShippedLibraryPath(unsigned language, std::u16string_view fileName);

// Texts to change in a shipped library, by key ("303", "111.132"): a new text, or
// nothing to leave the key out.
using LibraryChanges = std::map<std::string, std::optional<std::u16string>>;

// The English library `fileName` as the build shipped it, with `changes` made; fails the
// running test when it cannot be read.
std::shared_ptr<const shell::ResourceLibrary> ShippedEnglishLibrary(
    std::u16string_view fileName, const LibraryChanges& changes = {});
