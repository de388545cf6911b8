// The log box: lines go at its end whatever the user clicked or selected, and its text
// can be selected but not changed.
#include "dialogs/LogBox.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTextCursor>

namespace {

TEST(LogBoxTest, LinesGoAtTheEndWhereverTheCaretIs) {
    dialogs::LogBox box;
    box.show();
    box.AppendLine("first");
    box.AppendLine("");
    // The user selects the start of the log, as a click and a drag would.
    QTextCursor selection(box.document());
    selection.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 3);
    box.setTextCursor(selection);
    box.AppendLine("report\r\n  of an error");
    EXPECT_EQ(box.toPlainText(), "first\n\nreport\n  of an error");
    EXPECT_EQ(box.textCursor().selectedText(), "fir") << "the user's selection stays";
    EXPECT_EQ(box.Lines(), (QStringList{"first", "", "report\r\n  of an error"}));

    QTest::keyClicks(&box, "typed");
    QTest::keyClick(&box, Qt::Key_Delete);
    EXPECT_EQ(box.toPlainText(), "first\n\nreport\n  of an error") << "the log cannot be edited";
}

}  // namespace
