/*
 * Tests for the output panel that lists a run's output lines from the shared main-window state.
 * Each test builds an OrvantaMainWindowState and attaches an OutputPanel to it. It then either
 * changes the state through state.set with a field tag, so the panel rebuilds its rows, or clicks
 * the panel's buttons with QTest and reads the state and clipboard back. Together they cover the
 * row count, how blank lines look, row colours, Copy All with its status message, and Clear with
 * its button states.
 */
#include "Run/OutputPanel.hpp"

#include "Shell/OrvantaMainWindowState.hpp"
#include "Shell/OrvantaPalette.hpp"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

TEST(OutputPanel, ShowsEveryLineWithBlankLinesKeptAndErrorsInOrange)
{
    OrvantaMainWindowState state;
    OutputPanel panel(state);
    state.set(
        state.output,
        QStringList{
            "Your program couldn't finish. Check the code around the line mentioned below.", "",
            "Line 3: Error in statement", "\u26A0 careful",
            "Library warnings: some features may be unavailable because a referenced library could not be loaded."},
        OrvantaStateField::output);
    const QList<QLabel*> rows = panel.rows();
    ASSERT_EQ(rows.size(), 5);
    // A blank line is shown as a single space rather than as an empty label.
    EXPECT_EQ(rows[1]->text(), " ");
    const auto colour = [](QLabel* row) { return row->palette().color(QPalette::WindowText); };
    EXPECT_EQ(colour(rows[0]), OrvantaPalette::primaryText);
    EXPECT_EQ(colour(rows[2]), OrvantaPalette::orange);
    EXPECT_EQ(colour(rows[3]), OrvantaPalette::orange);
    EXPECT_EQ(colour(rows[4]), OrvantaPalette::primaryText);
}

TEST(OutputPanel, CopyAllJoinsTheLinesAndReportsTheClipboardResult)
{
    OrvantaMainWindowState state;
    OutputPanel panel(state);
    state.set(state.output, QStringList{"a", "", "c"}, OrvantaStateField::output);
    QTest::mouseClick(panel.copyAllButton(), Qt::LeftButton);
    // The lines are joined with "\n", so the empty middle line gives two newlines in a row.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "a\n\nc");
    EXPECT_EQ(state.statusMessage, "Output copied to clipboard");
}

TEST(OutputPanel, ClearEmptiesTheListDisablesTheButtonsAndKeepsTheStatus)
{
    OrvantaMainWindowState state;
    OutputPanel panel(state);
    state.set(state.statusMessage, QString("Program finished"), OrvantaStateField::statusMessage);
    EXPECT_TRUE(panel.clearButton()->isEnabled());
    QTest::mouseClick(panel.clearButton(), Qt::LeftButton);
    EXPECT_TRUE(state.output.isEmpty());
    EXPECT_TRUE(panel.rows().isEmpty());
    EXPECT_FALSE(panel.copyAllButton()->isEnabled());
    EXPECT_FALSE(panel.clearButton()->isEnabled());
    // Clear leaves the status message as it was, while Copy All writes its own message.
    EXPECT_EQ(state.statusMessage, "Program finished");
    // Copy All on an empty list does nothing.
    copyAllOutput(state);
    EXPECT_EQ(state.statusMessage, "Program finished");
}
