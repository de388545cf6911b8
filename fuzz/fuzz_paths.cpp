// Paths and stored names as journals and users give them, any UTF-16 units, through every
// path helper in both styles.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "basics/Failure.h"
#include "shell/ResourceLibrary.h"
#include "storage/Paths.h"

namespace {

// The text of the error GetFullPath raises, as the programs have it from their library.
void InstallErrorText() {
    static const bool installed = [] {
        auto library =
            shell::ResourceLibrary::Parse("256\tInternal error in %hs at line %d.\n", nullptr);
        shell::InstallMessageLibrary(
            std::make_shared<const shell::ResourceLibrary>(std::move(*library)));
        return true;
    }();
    (void)installed;
}

void Exercise(const std::u16string& path, storage::PathStyle style) {
    using namespace storage;
    using namespace basics;
    SplitPath(path, style);
    GetPathFolder(path, true, style);
    GetPathFolder(path, false, style);
    GetPathFileName(path, style);
    GetPathExtension(path, style);
    IsAbsolutePath(path, style);
    IsValidPath(path, style);
    try {
        GetFullPath(path, style, style == PathStyle::Windows ? u"C:\\Users\\ann" : u"/home/ann");
    } catch (const Failure&) {
        // A path that cannot be made absolute raises; that is its answer.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InstallErrorText();
    std::u16string path;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        path.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    Exercise(path, storage::PathStyle::Windows);
    Exercise(path, storage::PathStyle::Posix);
    storage::IsValidFileName(path);
    storage::JoinPath(u"/home/ann/p.mdpj", path);
    storage::JoinStoredName(u"/home/ann/p.mdpj", path);
    std::u16string stem;
    std::u16string extension;
    storage::SplitAtLastDot(&stem, &extension, path);
    // Each token takes at least its separator off the rest, or the fuzzer sees a hang.
    std::u16string token;
    std::u16string rest = path;
    while (!rest.empty()) {
        storage::NextToken(token, rest, u'\\');
    }
    return 0;
}
