// The shipped sample is exactly what the generator makes, so it can always be made anew.
#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "support/tree_snapshot.h"
#include "tools/fixtures/DamagedProject.h"
#include "tools/fixtures/StoreBuilder.h"

// Generates a 300-record version 4 project and compares its whole tree with the copy shipped under
// the source folder's samples.
TEST(SampleTest, ShippedVersion4SampleIsTheGeneratorsOutput) {
    TempFolder folder;
    fixtures::MakeVersion4Project(folder.Path() / "Version4.mdpj", 300);
    const std::filesystem::path shipped =
        std::filesystem::path(QUORVEL_SOURCE_DIR) / "samples" / "Version4.mdpj";
    const TreeSnapshot expected = SnapshotTree(folder.Path() / "Version4.mdpj");
    // The generated tree must have content, so that two empty snapshots cannot pass as equal.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(SnapshotTree(shipped), expected);
}

// The same check for the damaged sample, whose generator takes no record count.
TEST(SampleTest, ShippedDamagedSampleIsTheGeneratorsOutput) {
    TempFolder folder;
    fixtures::MakeDamagedProject(folder.Path() / "Damaged.mdpj");
    const std::filesystem::path shipped =
        std::filesystem::path(QUORVEL_SOURCE_DIR) / "samples" / "Damaged.mdpj";
    const TreeSnapshot expected = SnapshotTree(folder.Path() / "Damaged.mdpj");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(SnapshotTree(shipped), expected);
}
