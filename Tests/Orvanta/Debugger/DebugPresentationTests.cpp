// The panel's texts for a snapshot: the status title and colour, and the preview of the paused
// line numbered as the interpreter numbers lines.
#include "Debugger/DebugPresentation.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/ShellTestSupport.hpp"

#include <gtest/gtest.h>

namespace {

// One row of the line table: a label printed on failure, the source text, the one-based line asked
// for, and the expected text of that line, or nullopt when no such line exists.
struct LineCase {
    const char* label;
    QString text;
    std::int64_t line;
    std::optional<QString> expected;
};

TEST(DebugPresentation, SourceLinesEndAtLineFeedsAndCarriageReturnsOnly)
{
    const QString vt = QStringLiteral("a = 1\u000Bb = 2\nc = 3");
    const LineCase cases[] = {
        {"line feeds", QStringLiteral("x = 1\ny = 2\nz = 3"), 3, QStringLiteral("z = 3")},
        {"first line", QStringLiteral("x = 1\ny = 2"), 1, QStringLiteral("x = 1")},
        {"CRLF is one line end", QStringLiteral("x = 1\r\ny = 2\r\nz = 3"), 3, QStringLiteral("z = 3")},
        {"a lone CR ends a line", QStringLiteral("x = 1\ry = 2\nz = 3"), 2, QStringLiteral("y = 2")},
        {"VT does not end a line", vt, 2, QStringLiteral("c = 3")},
        {"FF does not end a line", QStringLiteral("a\u000Cb\nc"), 1, QStringLiteral("a\u000Cb")},
        {"NEL, LS, PS do not end a line", QStringLiteral("a\u0085b\u2028c\u2029d\ne"), 2, QStringLiteral("e")},
        {"empty last line", QStringLiteral("x = 1\n"), 2, QStringLiteral("")},
        {"past the end", QStringLiteral("x = 1\ny = 2"), 3, std::nullopt},
        {"line zero", QStringLiteral("x = 1"), 0, std::nullopt},
        {"negative line", QStringLiteral("x = 1"), -4, std::nullopt},
    };
    // Each row streams its label, so a failing row names itself in the gtest output.
    for (const LineCase& example : cases)
        EXPECT_EQ(DebugPresentation::sourceLine(example.text, example.line), example.expected) << example.label;
}

// Covers every combination of the snapshot flags that the panel shows, and the step count text for
// a count of one.
TEST(DebugPresentation, StatusTitleAndColourFollowTheSnapshotFlags)
{
    // Each row sets the four snapshot flags and gives the title and colour expected for them.
    struct Case {
        bool paused, finished, stopped, failed;
        const char* title;
        QColor colour;
    };
    const Case cases[] = {
        {false, true, true, false, "Program stopped", OrvantaPalette::orange},
        {false, true, true, true, "Program stopped", OrvantaPalette::orange},
        // A failure never shows the success colour.
        {false, true, false, true, "Program stopped with an error", OrvantaPalette::orange},
        {false, true, false, false, "Program finished", OrvantaPalette::green},
        {true, false, false, false, "Paused at line 7", QColor(215, 140, 53)},
        {false, false, false, false, "Program is running", OrvantaPalette::green},
    };
    for (const Case& example : cases) {
        BasicDebugSnapshot snapshot;
        snapshot.location = {"Main.sb", 7, 1};
        snapshot.isPaused = example.paused;
        snapshot.isFinished = example.finished;
        snapshot.wasStopped = example.stopped;
        snapshot.didFail = example.failed;
        EXPECT_EQ(DebugPresentation::statusTitle(snapshot), QString::fromUtf8(example.title));
        EXPECT_EQ(DebugPresentation::statusColour(snapshot), example.colour) << example.title;
    }
    // A count of one still reads "1 steps": the text has no singular form.
    BasicDebugSnapshot one;
    one.executedStatements = 1;
    EXPECT_EQ(DebugPresentation::stepCountText(one), QStringLiteral("1 steps"));
}

} // namespace
