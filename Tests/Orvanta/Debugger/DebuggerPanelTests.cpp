// The panel's fixed parts: the Introduction before any run, the controls' tooltips, the Debug
// button's look and every symbol the debugger names shipped with the application.
#include "DebuggerTestSupport.hpp"
#include "Shell/OrvantaSymbols.hpp"

TEST(DebuggerPanel, IntroductionTooltipsAndTheDebugButton)
{
    DebugWindow run;
    // A fresh window has had no run, so the Introduction is shown and Start Debugging is enabled.
    EXPECT_EQ(run.panel->body(), DebuggerPanel::Body::introduction);
    EXPECT_EQ(run.panel->startButton()->text(), QStringLiteral("Start Debugging"));
    EXPECT_TRUE(run.panel->startButton()->isEnabled());
    EXPECT_EQ(run.panel->stepIntoButton()->toolTip(),
              QStringLiteral("Run the next line. If it calls a Sub, follow the code inside that Sub."));
    EXPECT_EQ(run.panel->stepOverButton()->toolTip(),
              QStringLiteral("Run the next line, including any Sub it calls, and pause when it returns."));
    EXPECT_EQ(run.panel->stepOutButton()->toolTip(),
              QStringLiteral("Finish the current Sub and pause where it was called."));

    ASSERT_NE(run.debugButton, nullptr);
    EXPECT_EQ(run.debugButton->height(), 39);
    // Ctrl+Shift+D, the same keys that typeDebugShortcut sends.
    EXPECT_EQ(run.debugButton->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    const QImage face = run.debugButton->grab().toImage();
    // Samples the grabbed face at its horizontal centre, three pixels from the top.
    EXPECT_EQ(QColor(face.pixel(face.width() / 2, 3)), QColor(114, 86, 184)) << "the button's purple";
    // The button sits inside the controls' debug-button slot.
    EXPECT_EQ(run.debugButton->parentWidget(), run.controls->debugButtonSlot());
}

TEST(DebuggerPanel, EverySymbolOfTheDebuggerIsShipped)
{
    // Each name must be listed as shipped and must also render to a non-null 12-pixel pixmap.
    for (const char* name :
         {"ladybug.fill", "play.fill", "curlybraces", "list.number", "circle.dashed", "arrow.turn.down.right",
          "arrow.right", "arrow.up.to.line", "arrow.clockwise", "pause.fill", "stop.fill", "circle.fill",
          "xmark.circle.fill", "text.alignleft", "repeat", "info.circle", "terminal"}) {
        EXPECT_TRUE(OrvantaSymbols::isShipped(QString::fromLatin1(name))) << name;
        EXPECT_FALSE(OrvantaSymbols::pixmap(QString::fromLatin1(name), 12, Qt::black).isNull()) << name;
    }
}
