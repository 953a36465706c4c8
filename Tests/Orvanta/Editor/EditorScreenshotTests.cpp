// Saves a picture of the editor as a user sees it: colours, a strong guide, a wrapped line, a
// breakpoint dot and the completion list open.
#include "EditorTestHarness.hpp"

#include <gtest/gtest.h>

#include <QDir>

TEST(EditorScreenshot, SavesTheEditorWithColoursGuidesBreakpointAndList)
{
    const QString source = QStringLiteral(
        "' Bouncing text\n"
        "For i = 1 To 10\n"
        "  If Math.Remainder(i, 2) = 0 Then\n"
        "    TextWindow.WriteLine(\"Even: \" + i)\n"
        "  Else\n"
        "    TextWindow.WriteLine(\"A long line that wraps around the editor because it keeps going on and on\")\n"
        "  EndIf\n"
        "  \n"
        "EndFor\n"
        "x = 3.14\n");
    EditorTestHarness harness(source, {640, 420});
    harness.breakpoints = {4};
    harness.editor->inputsChanged();
    harness.setCaret(int(source.indexOf(QStringLiteral("  \nEndFor"))) + 2);
    harness.type("TextWindow.Read");
    ASSERT_TRUE(harness.coordinator()->isCompletionListShown());
    QDir().mkpath(ORV_SCREENSHOT_DIR);
    const QImage image = harness.window->grab().toImage();
    ASSERT_TRUE(image.save(QStringLiteral(ORV_SCREENSHOT_DIR "/editor.png")));
    // The gutter's breakpoint red is on the picture.
    bool red = false;
    for (int y = 0; y < image.height() && !red; ++y)
        for (int x = 0; x < 12 && !red; ++x) red = image.pixel(x, y) == QColor::fromRgbF(0.84f, 0.31f, 0.25f).rgb();
    EXPECT_TRUE(red);
}
