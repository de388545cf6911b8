// make-samples FOLDER: writes the sample projects that samples/ ships into FOLDER.
// The output depends on nothing but this program, so the shipped samples can be
// checked against it.
#include <filesystem>
#include <iostream>

#include "tools/fixtures/DamagedProject.h"
#include "tools/fixtures/StoreBuilder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make-samples FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    try {
        std::filesystem::remove_all(folder / "Version4.mdpj");
        fixtures::MakeVersion4Project(folder / "Version4.mdpj", 300);
        std::filesystem::remove_all(folder / "Damaged.mdpj");
        fixtures::MakeDamagedProject(folder / "Damaged.mdpj");
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
