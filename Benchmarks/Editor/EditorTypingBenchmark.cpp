// Typing in the code editor on a generated 10,000-line program, offscreen, in a main window with
// an Edit menu: milliseconds per keystroke including the binding write and a synchronous repaint,
// key to visible completion list, open time and typing at 100 carets. Prints p50 and p99.
#include "Editor/BasicCodeEditorCoordinator.hpp"
#include "Editor/BasicCodeEditorHandle.hpp"
#include "Editor/BasicCodeEditorView.hpp"
#include "Editor/BasicCodeTextView.hpp"
#include "Editor/LineNumberRulerView.hpp"
#include "EditorServices/BasicStandardCompletionCatalogue.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QTextBlock>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Appends the same eight-line block until at least `lines` lines exist. For 10,000 that is 1,250
// blocks and exactly 10,000 lines. Each block's comment line carries the index of its own first
// line (0, 8, 16, ...).
QString generatedProgram(int lines)
{
    QString text;
    int line = 0;
    while (line < lines) {
        text += QStringLiteral("' Section %1\n").arg(line);
        text += QStringLiteral("For i = 1 To 10\n");
        text += QStringLiteral("  If Math.Remainder(i, 2) = 0 Then\n");
        text += QStringLiteral("    TextWindow.WriteLine(\"Even \" + i + \" \\\"quoted\\\"\")\n");
        text += QStringLiteral("  Else\n");
        text += QStringLiteral("    total = total + i * 3.5\n");
        text += QStringLiteral("  EndIf\n");
        text += QStringLiteral("EndFor\n");
        line += 8;
    }
    return text;
}

// Collects the times, in milliseconds, of one kind of action.
struct Sample {
    std::vector<double> milliseconds;
    void add(double value) { milliseconds.push_back(value); }
    // Sorts in place and picks index floor(p × n), clamped to n − 1. With 400 samples, p50 is
    // element 200 and p99 is element 396.
    double percentile(double p)
    {
        std::sort(milliseconds.begin(), milliseconds.end());
        return milliseconds[std::min(milliseconds.size() - 1, std::size_t(p * double(milliseconds.size())))];
    }
    void print(const char* name)
    {
        std::printf("%-34s p50 %7.2f ms   p99 %7.2f ms   (n=%zu)\n", name, percentile(0.5), percentile(0.99),
                    milliseconds.size());
    }
};

} // namespace

int main(int argc, char** argv)
{
    // The final argument 0 keeps any QT_QPA_PLATFORM value already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const QString program = generatedProgram(10000);
    // Backing store of the editor's text binding. writes counts how often the editor pushed text
    // back through the setter.
    QString bound = program;
    int writes = 0;

    QMainWindow window;
    QMenu* edit = window.menuBar()->addMenu(QStringLiteral("Edit"));
    // Actions with empty handlers put Ctrl+D and Ctrl+Shift+L on the window's menu bar, so the
    // editor runs with those shortcuts taken, as under an Edit menu.
    edit->addAction(QStringLiteral("Select Next"), QKeySequence(Qt::CTRL | Qt::Key_D), [] {});
    edit->addAction(QStringLiteral("Split Selection into Lines"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L),
                    [] {});
    BasicCodeEditorHandle handle;
    BasicCodeEditorInputs inputs;
    inputs.text = {[&] { return bound; },
                   [&](const QString& value) {
                       bound = value;
                       ++writes;
                   }};
    inputs.completionEntries = []() -> const std::vector<BasicLibraryEntry>& {
        return BasicIntelliSense::standardEntries();
    };
    inputs.editorHandle = &handle;
    // One breakpoint at 5000, inside the region the typing below scrolls to, so the ruler has a
    // marker to draw there.
    inputs.breakpointLines = [] { return std::set<int>{5000}; };
    inputs.onCursorChange = [](int, int) {};
    inputs.onSignatureHelpChange = [](const std::optional<BasicSignatureHelp>&) {};

    QElapsedTimer clock;
    // The open time spans building the view, showing the window, waiting until it is exposed and
    // the first synchronous repaint.
    clock.start();
    auto* editor = new BasicCodeEditorView(inputs, &window);
    window.setCentralWidget(editor);
    window.resize(1200, 800);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    BasicCodeTextView* view = editor->textView();
    view->repaint();
    std::printf("open 10,000 lines: %.1f ms\n", double(clock.nsecsElapsed()) / 1e6);
    view->setFocus();

    // Moves the caret to the end of the given 0-based block and repaints. Scrolling to the line is
    // therefore not counted in the next timed action.
    const auto place = [&](int line) {
        QTextCursor cursor(view->document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::EndOfBlock);
        view->setTextCursor(cursor);
        view->ensureCursorVisible();
        view->repaint();
    };
    // repaint() paints at once instead of scheduling a paint, so each sample covers the key
    // handling plus painting of the text area and the ruler.
    const auto timed = [&](Sample& sample, const std::function<void()>& action) {
        clock.restart();
        action();
        view->viewport()->repaint();
        view->ruler()->repaint();
        sample.add(double(clock.nsecsElapsed()) / 1e6);
    };

    Sample letters, returns, backspaces, list, carets;
    // Block 5003 is the fourth line of a generated block: the TextWindow.WriteLine line with
    // escaped quotes. The Escape below dismisses any list before typing starts.
    place(5003);
    QTest::keyClick(view, Qt::Key_Escape);
    for (int i = 0; i < 400; ++i) timed(letters, [&] { QTest::keyClick(view, char('a' + i % 26)); });
    // The 400 Backspaces remove the 400 letters just typed, leaving the line as generated.
    for (int i = 0; i < 400; ++i) timed(backspaces, [&] { QTest::keyClick(view, Qt::Key_Backspace); });
    for (int i = 0; i < 200; ++i) {
        timed(returns, [&] { QTest::keyClick(view, Qt::Key_Return); });
        // This untimed Backspace rejoins the split line, so the document keeps its length across
        // the loop.
        QTest::keyClick(view, Qt::Key_Backspace);
    }
    for (int i = 0; i < 100; ++i) {
        place(4000 + i * 8);
        QTest::keyClick(view, Qt::Key_Escape); // a caret after a word shows the list; Return would accept it
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClicks(view, QStringLiteral("TextWindow"));
        timed(list, [&] {
            // The sample ends after the list, if one is shown, has repainted, which gives the time
            // from key to visible list.
            QTest::keyClick(view, '.');
            if (editor->coordinator()->completionList()) editor->coordinator()->completionList()->repaint();
        });
        // Printed as a diagnostic only; the sample is still recorded.
        if (!editor->coordinator()->isCompletionListShown())
            std::printf("list not shown: %s (%d)\n", qPrintable(view->textCursor().block().text()),
                        int(editor->coordinator()->completionCandidates().size()));
        // Closes the list so that the next pass's Return inserts a line instead of accepting a
        // candidate.
        QTest::keyClick(view, Qt::Key_Escape);
    }
    std::vector<BasicUTF16Range> hundred;
    for (int i = 0; i < 100; ++i) {
        const QTextBlock block = view->document()->findBlockByNumber(6000 + i);
        // block.length() counts the block separator, so position + length − 1 is the end of the
        // line's text.
        hundred.push_back({block.position() + block.length() - 1, 0});
    }
    editor->coordinator()->setEditorSelections(hundred);
    // Each keystroke inserts one letter at all 100 carets.
    for (int i = 0; i < 200; ++i) timed(carets, [&] { QTest::keyClick(view, char('a' + i % 26)); });

    letters.print("letter mid-file");
    backspaces.print("Backspace mid-file");
    returns.print("Return mid-file");
    list.print("key to visible completion list");
    carets.print("letter at 100 carets");
    std::printf("binding writes: %d\n", writes);
    return 0;
}
