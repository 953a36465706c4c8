// A picture of the main window paused at a breakpoint inside a Sub called in a loop: gutter dots,
// the Live panel with its status, controls and breakpoint list, and all four sections.
#include "Debugger/DebugBreakpoints.hpp"
#include "DebuggerTestSupport.hpp"

#include <QDir>

TEST(DebuggerScreenshot, PausedAtABreakpointInASubInALoop)
{
    DebugWindow run;
    // Fixes the window's size before the grab.
    run.window->resize(1240, 800);
    run.open(QStringLiteral("Lesson.sb"),
             QStringLiteral("' Scores for each round\n"
                            "Total = 0\n"
                            "For round = 1 To 3\n"
                            "  AddRound(round)\n"
                            "EndFor\n"
                            "TextWindow.WriteLine(Total)\n"
                            "\n"
                            "Sub AddRound(points)\n"
                            "  bonus = points * 10\n"
                            "  Total = Total + points + bonus\n"
                            "EndSub\n"));
    DebugBreakpoints::toggle(run.state(), 10);
    DebugBreakpoints::toggle(run.state(), 4);
    QDir().mkpath(ORV_SCREENSHOT_DIR);
    // Selects the Debug panel through the state before any run, so that the Introduction can be
    // grabbed.
    run.state().set(run.state().selectedPanel, OrvantaPanel::debug, OrvantaStateField::selectedPanel);
    // A short wait lets the panel repaint before it is grabbed.
    QTest::qWait(50);
    ASSERT_TRUE(run.panel->grab().save(QStringLiteral(ORV_SCREENSHOT_DIR "/debugger-introduction.png")));
    run.pressDebugShortcut();
    ASSERT_TRUE(run.waitForTitle(QStringLiteral("Paused at line 2"))); // line 1 is a comment
    run.click(run.panel->continueButton());
    ASSERT_TRUE(run.waitForTitle(QStringLiteral("Paused at line 4")));
    run.click(run.panel->continueButton());
    ASSERT_TRUE(run.waitForTitle(QStringLiteral("Paused at line 10")));
    run.click(run.panel->continueButton());
    ASSERT_TRUE(run.waitForTitle(QStringLiteral("Paused at line 4")));
    run.click(run.panel->continueButton());
    ASSERT_TRUE(run.waitForTitle(QStringLiteral("Paused at line 10")));
    EXPECT_FALSE(run.sections().loopSection()->isHidden());
    EXPECT_EQ(run.sections().callStackRows(), QStringList{"1 AddRound"});
    // A short wait lets the window repaint after the last pause before it is grabbed.
    QTest::qWait(100);

    const QImage image = run.window->grab().toImage();
    ASSERT_TRUE(image.save(QStringLiteral(ORV_SCREENSHOT_DIR "/debugger-paused.png")));
    run.click(run.panel->stopButton());
    ASSERT_TRUE(run.waitUntilEnded());
}
