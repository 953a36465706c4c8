// Breakpoints from the gutter, the context menu's callback and the panel: the window's one set,
// the active document's share by its source name, the status texts and the editor's dots.
#include "Debugger/DebugBreakpoints.hpp"
#include "DebuggerTestSupport.hpp"
#include "Editor/BasicCodeTextView.hpp"
#include "Editor/LineNumberRulerView.hpp"

#include <QPlainTextEdit>

namespace {

const QString tenLines = QStringLiteral("a = 1\nb = 2\nc = 3\nd = 4\ne = 5\nf = 6\ng = 7\nh = 8\ni = 9\nj = 10\n");

// Collects the dots drawn by the window's code view into a set, so order and repeats do not affect
// comparisons.
std::set<int> editorDots(DebugWindow& run)
{
    auto* view = run.window->findChild<BasicCodeTextView*>();
    std::set<int> lines;
    for (int line : view->breakpointLines()) lines.insert(line);
    return lines;
}

// ASSERT_NE and FAIL here only end this helper; the calling test goes on running.
void clickGutterLine(DebugWindow& run, int line)
{
    auto* ruler = run.window->findChild<LineNumberRulerView*>();
    ASSERT_NE(ruler, nullptr);
    // The new document's editor lays out its lines once the window has shown it.
    RunTestSupport::waitFor(
        [&] {
            for (const LineNumberRulerView::Label& label : ruler->visibleLabels())
                if (label.line == line) return true;
            return false;
        },
        5000);
    for (const LineNumberRulerView::Label& label : ruler->visibleLabels())
        if (label.line == line) {
            // Clicks 20 pixels from the ruler's left edge at the vertical middle of that line's
            // label.
            QTest::mouseClick(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(20, int(label.top + label.height / 2)));
            return;
        }
    FAIL() << "line " << line << " is not visible";
}

} // namespace

TEST(DebugBreakpoints, AGutterClickMovesTheCaretAndTogglesWithStatusAndDot)
{
    DebugWindow run;
    run.open(QStringLiteral("Lesson.sb"), tenLines);
    clickGutterLine(run, 5);
    EXPECT_EQ(run.state().cursorLine, 5);
    EXPECT_EQ(run.state().editorHandle->textView()->textCursor().blockNumber(), 4);
    EXPECT_EQ(run.status(), QStringLiteral("Breakpoint added at line 5"));
    EXPECT_EQ(editorDots(run), std::set<int>{5});
    // Breakpoints are keyed by source name and line, not by file path.
    EXPECT_TRUE(run.state().debugBreakpoints.count({"Lesson.sb", 5}));

    clickGutterLine(run, 5);
    EXPECT_EQ(run.status(), QStringLiteral("Breakpoint removed from line 5"));
    EXPECT_TRUE(editorDots(run).empty());
    EXPECT_TRUE(run.state().debugBreakpoints.empty());
}

TEST(DebugBreakpoints, LinesBelowOneActOnLineOne)
{
    DebugWindow run;
    run.open(QStringLiteral("Lesson.sb"), tenLines);
    for (int line : {0, -3}) {
        DebugBreakpoints::toggle(run.state(), line);
        EXPECT_EQ(run.status(), QStringLiteral("Breakpoint added at line 1"));
        EXPECT_EQ(DebugBreakpoints::activeDocumentBreakpointLines(run.state()), std::set<int>{1});
        DebugBreakpoints::toggle(run.state(), line);
        EXPECT_EQ(run.status(), QStringLiteral("Breakpoint removed from line 1"));
    }
    EXPECT_TRUE(run.state().debugBreakpoints.empty());
}

TEST(DebugBreakpoints, TheActiveDocumentsShareFollowsItsSourceName)
{
    DebugWindow run;
    // The start document is untitled: its breakpoints are filed under its tab name.
    run.setProgram(tenLines);
    DebugBreakpoints::toggle(run.state(), 3);
    EXPECT_EQ(run.state().debugBreakpoints.count({"Untitled.sb", 3}), 1u);
    EXPECT_EQ(editorDots(run), std::set<int>{3});

    // Saved under a file name (as Save leaves the document), they leave its gutter.
    const QString saved = run.folder.filePath(QStringLiteral("Saved.sb"));
    // The fields are written directly and then touch reports the change to editorDocuments, after
    // which the gutter and panel no longer show the Untitled.sb entries.
    EditorDocument& document = run.state().editorDocuments[static_cast<size_t>(run.state().activeEditorIndex())];
    document.fileURL = saved;
    document.name = QStringLiteral("Saved.sb");
    run.state().touch(OrvantaStateField::editorDocuments);
    EXPECT_TRUE(editorDots(run).empty());
    EXPECT_TRUE(DebugBreakpoints::activeDocumentBreakpoints(run.state()).empty());
    // With no breakpoints for the document, the panel shows its empty label.
    EXPECT_EQ(run.panel->noBreakpointsLabel()->isHidden(), false);

    // Two files of one name in different folders share theirs.
    QTemporaryDir other;
    const QString first = run.open(QStringLiteral("Game.sb"), tenLines);
    // Toggled out of order, 7 before 2, to show that the lists come back sorted by line.
    DebugBreakpoints::toggle(run.state(), 7);
    DebugBreakpoints::toggle(run.state(), 2);
    const QString second = other.filePath(QStringLiteral("Game.sb"));
    writeBytes(second, tenLines.toUtf8());
    // The second Game.sb, from another folder, shows the first one's dots because both have the
    // same source name.
    run.window->actions().openBasicFile(second);
    ASSERT_EQ(*run.state().activeDocument().fileURL, standardizedFilePath(second));
    EXPECT_EQ(editorDots(run), (std::set<int>{2, 7}));
    const std::vector<BasicDebugBreakpoint> ordered = DebugBreakpoints::activeDocumentBreakpoints(run.state());
    ASSERT_EQ(ordered.size(), 2u);
    EXPECT_EQ(ordered[0].line, 2);
    EXPECT_EQ(ordered[1].line, 7);
    EXPECT_EQ(run.panel->breakpointRows(), (QStringList{QStringLiteral("Line 2"), QStringLiteral("Line 7")}));
}

TEST(DebugBreakpoints, RemovalFromThePanelListKeepsTheStatusAndTheCursorButtonFollowsTheCaret)
{
    DebugWindow run;
    run.open(QStringLiteral("Lesson.sb"), tenLines);
    DebugBreakpoints::toggle(run.state(), 4);
    DebugBreakpoints::toggle(run.state(), 9);
    // Moving the caret updates cursorLine only later, hence the waits; the button reads remove on
    // a line with a breakpoint and add on one without.
    run.state().editorHandle->revealLine(4);
    ASSERT_TRUE(RunTestSupport::waitFor([&] { return run.state().cursorLine == 4; }));
    EXPECT_EQ(run.panel->cursorButton()->text(), QStringLiteral("Remove at cursor"));
    run.state().editorHandle->revealLine(5);
    ASSERT_TRUE(RunTestSupport::waitFor([&] { return run.state().cursorLine == 5; }));
    EXPECT_EQ(run.panel->cursorButton()->text(), QStringLiteral("Add at cursor"));

    run.state().set(run.state().statusMessage, QStringLiteral("Before"), OrvantaStateField::statusMessage);
    std::vector<QPushButton*> removes = run.panel->breakpointRemoveButtons();
    ASSERT_EQ(removes.size(), 2u);
    EXPECT_EQ(removes[0]->toolTip(), QStringLiteral("Remove this breakpoint"));
    run.click(removes[0]);
    EXPECT_EQ(run.status(), QStringLiteral("Before"));
    EXPECT_EQ(run.panel->breakpointRows(), QStringList{QStringLiteral("Line 9")});
    EXPECT_EQ(editorDots(run), std::set<int>{9});
}
