// The programs' icons: built in at every size the screen asks for, each one drawn.
#include "dialogs/ProgramIcon.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

class ProgramIconTest : public testing::TestWithParam<dialogs::Program> {};

TEST_P(ProgramIconTest, EverySizeIsBuiltInAndDrawn) {
    const QIcon icon = dialogs::ProgramIcon(GetParam());
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        const QImage image = icon.pixmap(size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size)) << "taken as it is, not scaled";
        // The page in the middle is opaque; the corners around it are not.
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramIconTest,
                         testing::Values(dialogs::Program::Salvane, dialogs::Program::Vermuta),
                         [](const auto& info) {
                             return info.param == dialogs::Program::Salvane ? "Salvane" : "Vermuta";
                         });

}  // namespace
