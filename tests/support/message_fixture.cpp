/*
 * Builds language libraries for tests. Chosen texts are written out in the library file format and
 * read back through ResourceLibrary::Parse, so they pass the same parser a shipped file does, and
 * the result can be installed as the message source for a test or a scope. Shipped libraries are
 * found under the test programs' folder, read line by line, edited by key and parsed the same way.
 */
#include "support/message_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/environment.h"
#include "platform/native_text.h"

using namespace shell;

std::string MakeLibraryText(TestMessages messages) {
    std::string text = "# test library\n";
    for (const auto& [number, message] : messages) {
        text += std::to_string(number) + '\t';
        for (const char c : platform::ToUtf8(message)) {
            switch (c) {
                case '\\':
                    text += "\\\\";
                    break;
                case '\t':
                    text += "\\t";
                    break;
                case '\n':
                    text += "\\n";
                    break;
                case '\r':
                    text += "\\r";
                    break;
                default:
                    text += c;
            }
        }
        text += '\n';
    }
    return text;
}

std::shared_ptr<const ResourceLibrary> MakeTestLibrary(TestMessages messages) {
    std::string problem;
    std::optional<ResourceLibrary> library =
        ResourceLibrary::Parse(MakeLibraryText(messages), &problem);
    if (!library) {
        ADD_FAILURE() << "test texts cannot form a library: " << problem;
        return nullptr;
    }
    // Each text is read back and compared. A text that the parser stores differently or drops
    // fails the test, even though parsing succeeded.
    for (const auto& [number, message] : messages) {
        if (library->FindMessage(number) != message) {
            ADD_FAILURE() << "text " << number << " cannot be stored in a library as given";
        }
    }
    return std::make_shared<const ResourceLibrary>(std::move(*library));
}

void InstallTestMessages(TestMessages messages) {
    InstallMessageLibrary(MakeTestLibrary(messages));
}

ScopedTestMessages::ScopedTestMessages(TestMessages messages) {
    InstallTestMessages(messages);
}

ScopedTestMessages::~ScopedTestMessages() {
    InstallMessageLibrary(nullptr);
}

std::u16string TestBinFolder() {
    if (std::optional<std::u16string> bin = platform::GetEnvironmentVariable(u"QUORVEL_TEST_BIN")) {
        return *bin;
    }
    std::u16string folder;
    platform::FromUtf8(QUORVEL_PROGRAM_DIR, folder);
    return folder;
}

std::u16string ShippedLibraryPath(unsigned language, std::u16string_view fileName) {
    std::u16string path = TestBinFolder() + u"/LangId/";
    std::u16string number;
    platform::FromUtf8(std::to_string(language), number);
    return path + number + u"/" + std::u16string(fileName);
}

std::shared_ptr<const ResourceLibrary> ShippedEnglishLibrary(std::u16string_view fileName,
                                                             const LibraryChanges& changes) {
    std::ifstream file(platform::ToUtf8(ShippedLibraryPath(1033, fileName)), std::ios::binary);
    std::string text;
    for (std::string line; std::getline(file, line);) {
        // The key is everything before the first TAB, and a line without a TAB is its own key.
        // Lines whose key is changed are dropped here; the new text, if there is one, is appended
        // below.
        const std::string key = line.substr(0, line.find('\t'));
        if (!changes.contains(key)) {
            text += line + "\n";
        }
    }
    for (const auto& [key, change] : changes) {
        if (change) {
            text += key + "\t" + platform::ToUtf8(*change) + "\n";
        }
    }
    std::string problem;
    std::optional<ResourceLibrary> library = ResourceLibrary::Parse(text, &problem);
    // A file that cannot be opened gives no lines and leaves only the appended changes. Requiring
    // text 1 catches that case unless the changes themselves supply key 1.
    if (!library || !library->FindMessage(1)) {
        ADD_FAILURE() << "the shipped library cannot be used: " << problem;
        return nullptr;
    }
    return std::make_shared<const ResourceLibrary>(std::move(*library));
}
