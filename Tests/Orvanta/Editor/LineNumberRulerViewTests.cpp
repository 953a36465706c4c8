// The gutter: one number per line however it wraps, clicks on any fragment toggle that line once,
// numbers shrink to fit but never below 8 pixels.
#include "Editor/LineNumberRulerView.hpp"
#include "EditorTestHarness.hpp"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextLayout>

TEST(LineNumberRulerView, AWrappedLineGetsOneNumberAndAClickOnItsThirdFragmentTogglesItOnce)
{
    QString longLine;
    while (longLine.size() < 150) longLine += QStringLiteral("word ");
    // The text ends in a newline, so there is an empty fourth block, hence the labels 1 to 4
    // below.
    EditorTestHarness harness(QStringLiteral("a = 1\n") + longLine + QStringLiteral("\nb = 2\n"), {420, 400});
    harness.breakpoints = {2};
    harness.editor->inputsChanged();
    const QTextBlock wrapped = harness.view()->document()->findBlockByNumber(1);
    ASSERT_GE(wrapped.layout()->lineCount(), 3) << "the line did not wrap over three fragments";

    LineNumberRulerView* ruler = harness.view()->ruler();
    std::vector<int> lines;
    for (const auto& label : ruler->visibleLabels()) lines.push_back(label.line);
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 4}));
    const auto second = ruler->visibleLabels()[1];
    EXPECT_TRUE(second.hasBreakpoint);
    // The label's height is its first fragment's height, so the breakpoint dot is drawn beside the
    // first fragment, not centred on the whole block.
    EXPECT_NEAR(second.height, wrapped.layout()->lineAt(0).height(), 0.01) << "the dot belongs on the first fragment";

    // The third fragment's y is the label top plus that fragment's offset inside the block. Two
    // extra pixels land the click inside it.
    const double third = second.top + wrapped.layout()->lineAt(2).y() + 2;
    QTest::mouseClick(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(30, int(third)));
    EXPECT_EQ(harness.toggles, std::vector<int>{2});

    // A point near the bottom edge lies below the last label, and the toggle list must stay as it
    // was.
    QTest::mouseClick(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(30, ruler->height() - 2));
    EXPECT_EQ(harness.toggles, std::vector<int>{2}) << "a click below the last line toggled something";
}

TEST(LineNumberRulerView, WideNumbersShrinkButNeverBelowEightPixels)
{
    EditorTestHarness harness(QStringLiteral("x\n"));
    LineNumberRulerView* ruler = harness.view()->ruler();
    // Fonts are expected at 0.75 of the pixel sizes the view declares, expressed as point sizes.
    const double full = LineNumberRulerView::labelPixelSize * 0.75;
    const double least = LineNumberRulerView::smallestLabelPixelSize * 0.75;
    EXPECT_DOUBLE_EQ(ruler->labelFont(7, false).pointSizeF(), full);
    // Four digits still fit at full size even in the caret line's font (second argument true). Six
    // digits must shrink, but stay at or above the floor.
    EXPECT_DOUBLE_EQ(ruler->labelFont(1234, true).pointSizeF(), full);
    const double wide = ruler->labelFont(123456, false).pointSizeF();
    EXPECT_LT(wide, full);
    EXPECT_GE(wide, least);
    // Ten digits would shrink past the floor, so the size is clamped to the smallest label size.
    EXPECT_DOUBLE_EQ(ruler->labelFont(1234567890, false).pointSizeF(), least);
}

TEST(LineNumberRulerView, TheCaretLineIsTheStrongOne)
{
    EditorTestHarness harness(QStringLiteral("a\nb\nc\n"));
    harness.setCaret(2);
    for (const auto& label : harness.view()->ruler()->visibleLabels()) EXPECT_EQ(label.isCaretLine, label.line == 2);
    EXPECT_EQ(harness.view()->ruler()->labelFont(2, true).weight(), QFont::DemiBold);
}
