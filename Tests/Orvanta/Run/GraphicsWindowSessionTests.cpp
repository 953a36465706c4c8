/*
 * Exercises GraphicsWindowSession, which takes BasicGraphicsEvent commands, keeps shapes, drawing
 * commands, configuration, animations and sounds, and tracks input state. The fixture replaces the
 * uptime source with a settable clock, so tween and sprite timing can be stepped by hand through
 * advanceShapeAnimations and advanceDueSpriteFrames. Visual events are applied in batches: handle
 * queues them, and flushVisualEvents or the event loop commits them. Each batch raises revision by
 * one and emits changed once. Volume, cursor and beginProgram effects are applied later, which is
 * why those tests poll with waitFor. Messages and waiting sounds are driven through onWorker, so
 * that the blocking handle call can complete while this thread keeps processing events.
 */
#include "Run/GraphicsWindowSession.hpp"
#include "RunTestSupport.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

using namespace RunTestSupport;

namespace {

struct GraphicsWindowSessionTest : ::testing::Test {
    GraphicsWindowSession session;
    double clock = 1000;

    void SetUp() override
    {
        // Every time the session computes, whether tween progress or the next sprite frame, reads
        // this fake clock, so the tests control time exactly.
        session.setUptimeSource([this] { return clock; });
    }
    // Flushing once after all the events makes them a single batch, which is what the revision
    // checks count on.
    void batch(std::initializer_list<BasicGraphicsEvent> events)
    {
        for (const auto& event : events) session.handle(event);
        session.flushVisualEvents();
    }
    const BasicGraphicsShape* shape(const std::string& id)
    {
        for (const auto& s : session.shapes())
            if (s.id == id) return &s;
        return nullptr;
    }
    std::vector<std::string> drawingOrder()
    {
        std::vector<std::string> ids;
        for (const auto& s : *session.orderedShapes()) ids.push_back(s.id);
        return ids;
    }
};

// No flush is called here. The event loop alone commits the flood as one batch: the 2000 oldest of
// the 12000 pixels are dropped, keeping x from 2000 to 11999, and changed fires exactly once.
TEST_F(GraphicsWindowSessionTest, AFloodOfDrawingKeepsTheNewestTenThousandInOneBatch)
{
    const auto before = session.revision();
    QSignalSpy spy(&session, &GraphicsWindowSession::changed);
    for (int i = 0; i < 12000; ++i) {
        auto c = command(BasicGraphicsCommand::Kind::pixel, i, 0, 0, 0, "Red", "White");
        session.handle(BasicGraphicsEvent::draw(c));
    }
    ASSERT_TRUE(waitFor([&] { return spy.count() == 1; }));
    ASSERT_EQ(session.drawingCommands()->size(), 10000u);
    EXPECT_EQ(session.drawingCommands()->front().x, 2000);
    EXPECT_EQ(session.drawingCommands()->back().x, 11999);
    EXPECT_EQ(session.revision(), before + 1);
}

TEST_F(GraphicsWindowSessionTest, ConfigureAddAndRemoveInOneBatch)
{
    BasicGraphicsConfiguration configuration;
    configuration.title = "Game";
    configuration.width = 800;
    const auto before = session.revision();
    batch({BasicGraphicsEvent::configure(configuration),
           BasicGraphicsEvent::addOrUpdateShape(rectangleShape("a", 1, 2, 3, 4), 0),
           BasicGraphicsEvent::removeShape("a")});
    EXPECT_EQ(session.configuration(), configuration);
    EXPECT_TRUE(session.shapes().empty());
    EXPECT_TRUE(session.orderedShapes()->empty());
    EXPECT_EQ(session.revision(), before + 1);
    // Removing an id that was never added still counts as a batch and raises the revision.
    batch({BasicGraphicsEvent::removeShape("never")});
    EXPECT_EQ(session.revision(), before + 2);
}

TEST_F(GraphicsWindowSessionTest, DrawingOrderIsZIndexThenInsertion)
{
    batch({BasicGraphicsEvent::addOrUpdateShape(rectangleShape("a", 0, 0, 1, 1), 0),
           BasicGraphicsEvent::addOrUpdateShape(rectangleShape("b", 0, 0, 1, 1), 0),
           BasicGraphicsEvent::addOrUpdateShape(rectangleShape("c", 0, 0, 1, 1), 0)});
    EXPECT_EQ(drawingOrder(), (std::vector<std::string>{"a", "b", "c"}));
    // Raising the z-index moves "a" to the end of the drawing order, while shapes() keeps it at
    // its original position and updates it in place.
    auto raised = rectangleShape("a", 5, 5, 1, 1);
    raised.zIndex = 1;
    batch({BasicGraphicsEvent::addOrUpdateShape(raised, 0)});
    EXPECT_EQ(drawingOrder(), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(session.shapes().front().id, "a"); // updated in place
    EXPECT_EQ(session.shapes().front().x, 5);
}

TEST_F(GraphicsWindowSessionTest, ARunningSpriteKeepsItsFrameWhenMoved)
{
    // The sheet has a 4 × 2 grid, giving 8 frames numbered from 1, with a 100 ms interval; after
    // 0.1 s of fake time it is on frame 2.
    auto sprite = spriteShape("s", "/tmp/sheet.png", 4, 2, 100);
    batch({BasicGraphicsEvent::addOrUpdateShape(sprite, 0)});
    clock += 0.1;
    session.advanceDueSpriteFrames();
    ASSERT_EQ(shape("s")->spriteFrame, 2);
    auto moved = sprite;
    moved.x = 50;
    batch({BasicGraphicsEvent::addOrUpdateShape(moved, 0)});
    EXPECT_EQ(shape("s")->spriteFrame, 2);
    EXPECT_EQ(shape("s")->x, 50);
    // Changing the grid resets the frame to 1, while a plain move keeps the frame it had.
    auto otherGrid = moved;
    otherGrid.spriteColumns = 2;
    batch({BasicGraphicsEvent::addOrUpdateShape(otherGrid, 0)});
    EXPECT_EQ(shape("s")->spriteFrame, 1);
}

TEST_F(GraphicsWindowSessionTest, ClearEmptiesThePictureAndKeepsTheSettings)
{
    BasicGraphicsConfiguration configuration;
    configuration.backgroundColor = "Black";
    batch({BasicGraphicsEvent::configure(configuration), BasicGraphicsEvent::visibilityChanged(false),
           BasicGraphicsEvent::addOrUpdateShape(rectangleShape("a", 0, 0, 1, 1), 0),
           BasicGraphicsEvent::draw(command(BasicGraphicsCommand::Kind::line, 0, 0, 0, 0, "Red", "White"))});
    // Volume is applied asynchronously, so the test waits for it before clearing; otherwise the
    // check that clear keeps the volume would prove nothing.
    session.handle(BasicGraphicsEvent::setSoundVolume(0.25));
    ASSERT_TRUE(waitFor([&] { return session.soundVolume() == 0.25f; }));
    batch({BasicGraphicsEvent::clear()});
    EXPECT_TRUE(session.shapes().empty());
    EXPECT_TRUE(session.drawingCommands()->empty());
    EXPECT_EQ(session.configuration(), configuration);
    EXPECT_FALSE(session.isVisible());
    EXPECT_EQ(session.soundVolume(), 0.25f);
}

TEST_F(GraphicsWindowSessionTest, VolumeIsClampedAndNaNIsSilence)
{
    // Values outside the range are clamped to [0, 1], and NaN is stored as 0.
    const std::pair<double, float> cases[] = {{2, 1.0f}, {-1, 0.0f}, {0.5, 0.5f}, {std::nan(""), 0.0f}};
    for (const auto& [given, stored] : cases) {
        // Resetting to 0.75 before each case ensures the wait below cannot pass on the value left
        // over from the previous case.
        session.handle(BasicGraphicsEvent::setSoundVolume(0.75));
        ASSERT_TRUE(waitFor([&] { return session.soundVolume() == 0.75f; }));
        session.handle(BasicGraphicsEvent::setSoundVolume(given));
        ASSERT_TRUE(waitFor([&] { return session.soundVolume() == stored; })) << given;
    }
}

TEST_F(GraphicsWindowSessionTest, TheCursorIsHiddenOnceAndShownAgain)
{
    session.handle(BasicGraphicsEvent::cursorVisibilityChanged(false));
    // A second hide while already hidden must not push another override cursor.
    session.handle(BasicGraphicsEvent::cursorVisibilityChanged(false));
    ASSERT_TRUE(waitFor([&] { return session.cursorIsHidden(); }));
    QTest::qWait(20);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    QGuiApplication::restoreOverrideCursor(); // one hide only: nothing stacked underneath
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The session still believes the cursor is hidden, so beginProgram pops this override, and the
    // stack ends up empty.
    QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    session.beginProgram();
    ASSERT_TRUE(waitFor([&] { return !session.cursorIsHidden(); }));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(GraphicsWindowSessionTest, InputUpdatesTheStateAndIsForwardedUnchanged)
{
    std::vector<BasicGraphicsInputEvent> forwarded;
    session.onInputEvent = [&](const BasicGraphicsInputEvent& event) { forwarded.push_back(event); };
    // Button names are matched without regard to case, so "Back" sets x1 and "LEFT" sets left. The
    // name "button5" changes no flag but is still forwarded.
    session.receiveInput(BasicGraphicsInputEvent::mouseDown(3, 4, "Back"));
    EXPECT_TRUE(session.isX1ButtonDown());
    session.receiveInput(BasicGraphicsInputEvent::mouseDown(5, 6, "button5"));
    session.receiveInput(BasicGraphicsInputEvent::mouseDown(5, 6, "LEFT"));
    session.receiveInput(BasicGraphicsInputEvent::keyRepeat("Up"));
    EXPECT_TRUE(session.isLeftButtonDown());
    EXPECT_TRUE(session.isKeyRepeat());
    EXPECT_EQ(session.mouseX(), 5);
    // Losing focus releases the buttons and clears the repeat flag, but it keeps the last key and
    // the mouse position.
    session.receiveInput(BasicGraphicsInputEvent::focusLost());
    EXPECT_FALSE(session.isLeftButtonDown());
    EXPECT_FALSE(session.isX1ButtonDown());
    EXPECT_FALSE(session.isKeyRepeat());
    EXPECT_EQ(session.lastKey(), "Up");
    EXPECT_EQ(session.mouseY(), 6);
    ASSERT_EQ(forwarded.size(), 5u);
    EXPECT_EQ(forwarded[1], BasicGraphicsInputEvent::mouseDown(5, 6, "button5"));
}

TEST_F(GraphicsWindowSessionTest, BeginProgramResetsTheRunButKeepsTheController)
{
    // Controller state lives in a shared object that beginProgram leaves alone, unlike the
    // callback, the shapes and the configuration.
    session.sharedControllerState()->update(BasicGameControllerSnapshot("pad", true, "Pad One", {}, {}));
    session.receiveInput(BasicGraphicsInputEvent::controllerConnected("Pad One"));
    EXPECT_TRUE(session.controllerConnected());
    session.onInputEvent = [](const BasicGraphicsInputEvent&) {};
    batch({BasicGraphicsEvent::addOrUpdateShape(rectangleShape("a", 0, 0, 1, 1), 0)});
    session.beginProgram();
    ASSERT_TRUE(waitFor([&] { return session.shapes().empty(); }));
    EXPECT_TRUE(session.controllerConnected());
    EXPECT_EQ(session.controllerName(), "Pad One");
    EXPECT_FALSE(session.onInputEvent);
    EXPECT_EQ(session.configuration(), BasicGraphicsConfiguration());
}

// Animation ------------------------------------------------------------------------------------

TEST_F(GraphicsWindowSessionTest, ANewShapeNeverGlidesIn)
{
    // Although a duration of 2 is given, adding a shape places it at once, with no tween and no
    // timer.
    batch({BasicGraphicsEvent::addOrUpdateShape(rectangleShape("a", 10, 10, 5, 5), 2)});
    EXPECT_TRUE(session.shapeTweens().empty());
    EXPECT_FALSE(session.hasShapeAnimationTimer());
    EXPECT_EQ(shape("a")->x, 10);
}

TEST_F(GraphicsWindowSessionTest, TweensEaseWithSmoothstepAndClampTheirDuration)
{
    batch({BasicGraphicsEvent::addOrUpdateShape(rectangleShape("a", 0, 0, 10, 10), 0)});
    auto target = rectangleShape("a", 100, 0, 10, 10);
    target.fillColor = "Red";
    // Tween over 1 s. At t = 0.25 smoothstep gives 3·0.0625 − 2·0.015625 = 0.15625, so x = 15.625,
    // and at t = 0.5 it gives 0.5, so x = 50. The colour jumps to its target straight away instead
    // of blending.
    batch({BasicGraphicsEvent::addOrUpdateShape(target, 1)});
    EXPECT_TRUE(session.hasShapeAnimationTimer());
    clock += 0.25;
    session.advanceShapeAnimations();
    EXPECT_DOUBLE_EQ(shape("a")->x, 15.625);
    EXPECT_EQ(shape("a")->fillColor, "Red");
    clock += 0.25;
    session.advanceShapeAnimations();
    EXPECT_DOUBLE_EQ(shape("a")->x, 50);
    // A second animated update starts from the current, half-way state.
    batch({BasicGraphicsEvent::addOrUpdateShape(rectangleShape("a", 0, 0, 10, 10), 120)});
    EXPECT_DOUBLE_EQ(session.shapeTweens().at("a").start.x, 50);
    EXPECT_DOUBLE_EQ(session.shapeTweens().at("a").duration, 60);
    // A duration of 0.001 s is raised to the 0.02 s minimum; after 1 s the tween ends exactly on
    // target, and both the tween and its timer are removed.
    batch({BasicGraphicsEvent::addOrUpdateShape(rectangleShape("a", 0, 0, 10, 10), 0.001)});
    EXPECT_DOUBLE_EQ(session.shapeTweens().at("a").duration, 0.02);
    clock += 1;
    session.advanceShapeAnimations();
    EXPECT_DOUBLE_EQ(shape("a")->x, 0);
    EXPECT_TRUE(session.shapeTweens().empty());
    EXPECT_FALSE(session.hasShapeAnimationTimer());
}

TEST_F(GraphicsWindowSessionTest, SpriteSheetsStepWrapOrStop)
{
    // beginProgram clears everything between the two passes so that the second sprite starts fresh
    // at frame 1.
    for (const bool repeats : {true, false}) {
        session.beginProgram();
        ASSERT_TRUE(waitFor([&] { return session.shapes().empty(); }));
        batch({BasicGraphicsEvent::addOrUpdateShape(spriteShape("s", "/tmp/x.png", 4, 2, 100, repeats), 0)});
        std::vector<std::int64_t> frames;
        for (int i = 0; i < 9; ++i) {
            clock += 0.1;
            session.advanceDueSpriteFrames();
            frames.push_back(shape("s")->spriteFrame);
        }
        // A looping sheet wraps from frame 8 back to 1. A one-shot sheet stays on 8, marks itself
        // paused and stops the tick timer.
        if (repeats) {
            EXPECT_EQ(frames, (std::vector<std::int64_t>{2, 3, 4, 5, 6, 7, 8, 1, 2}));
            EXPECT_TRUE(session.hasSpriteTickTimer());
        } else {
            EXPECT_EQ(frames, (std::vector<std::int64_t>{2, 3, 4, 5, 6, 7, 8, 8, 8}));
            EXPECT_TRUE(shape("s")->spritePaused);
            EXPECT_FALSE(session.hasSpriteTickTimer());
        }
    }
}

TEST_F(GraphicsWindowSessionTest, SpriteIntervalsAreLimitedAndTheRhythmRestartsOnlyOnARealChange)
{
    // Intervals are given in milliseconds and stored in seconds, clamped to the range [0.016, 10]:
    // 5 ms becomes 0.016 s and 20000 ms becomes 10 s.
    const std::pair<double, double> limits[] = {{5, 0.016}, {20000, 10}, {250, 0.25}};
    for (const auto& [milliseconds, seconds] : limits) {
        batch({BasicGraphicsEvent::addOrUpdateShape(spriteShape("s", "/tmp/x.png", 2, 1, milliseconds), 0)});
        EXPECT_DOUBLE_EQ(session.spriteTimerIntervals().at("s"), seconds) << milliseconds;
    }
    const double due = session.spriteNextFrameAt().at("s");
    clock += 0.1;
    // The next-frame time stays the same after a move with an interval of 250.5 ms, while 251 ms
    // restarts it from the current clock, at clock + 0.251.
    auto moved = spriteShape("s", "/tmp/x.png", 2, 1, 250.5);
    moved.x = 40;
    batch({BasicGraphicsEvent::addOrUpdateShape(moved, 0)});
    EXPECT_DOUBLE_EQ(session.spriteNextFrameAt().at("s"), due);
    batch({BasicGraphicsEvent::addOrUpdateShape(spriteShape("s", "/tmp/x.png", 2, 1, 251), 0)});
    EXPECT_DOUBLE_EQ(session.spriteNextFrameAt().at("s"), clock + 0.251);
}

TEST_F(GraphicsWindowSessionTest, StillSpritesNeverStartTheTimerAndRemovalStopsIt)
{
    auto paused = spriteShape("p", "/tmp/x.png", 4, 2, 100);
    paused.spritePaused = true;
    // A single-frame sheet, a paused sheet and a zero interval each leave nothing to animate, so
    // none of them starts the timer.
    batch({BasicGraphicsEvent::addOrUpdateShape(spriteShape("one", "/tmp/x.png", 1, 1, 100), 0),
           BasicGraphicsEvent::addOrUpdateShape(paused, 0),
           BasicGraphicsEvent::addOrUpdateShape(spriteShape("zero", "/tmp/x.png", 4, 2, 0), 0)});
    EXPECT_FALSE(session.hasSpriteTickTimer());
    batch({BasicGraphicsEvent::addOrUpdateShape(spriteShape("s", "/tmp/x.png", 4, 2, 100), 0)});
    EXPECT_TRUE(session.hasSpriteTickTimer());
    // Removing the last animating sprite stops the timer.
    batch({BasicGraphicsEvent::removeShape("s")});
    EXPECT_FALSE(session.hasSpriteTickTimer());
}

TEST_F(GraphicsWindowSessionTest, TimersRunOnTheirOwnWhileThereIsWork)
{
    // This session has no fake clock, so the real uptime and Qt timers drive the tween to its end
    // and then stop the timer without any manual stepping.
    GraphicsWindowSession live;
    live.handle(BasicGraphicsEvent::addOrUpdateShape(rectangleShape("a", 0, 0, 10, 10), 0));
    live.handle(BasicGraphicsEvent::addOrUpdateShape(rectangleShape("a", 90, 0, 10, 10), 0.1));
    ASSERT_TRUE(waitFor([&] { return !live.shapes().empty() && live.shapes().front().x == 90; }));
    ASSERT_TRUE(waitFor([&] { return !live.hasShapeAnimationTimer(); }));
}

// Messages and sounds ---------------------------------------------------------------------------

TEST_F(GraphicsWindowSessionTest, StopClosesAnOpenProgramMessage)
{
    // The box runs its own event loop: a timer inside it plays the user pressing Stop.
    QString title, text;
    QTimer stop;
    stop.setInterval(10);
    QObject::connect(&stop, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                // In the box, the title is shown as text() and the message as informativeText();
                // dismissing it lets the blocked handle call return.
                title = box->text();
                text = box->informativeText();
                session.dismissProgramMessage();
            }
    });
    stop.start();
    // handle blocks until the box closes, so it runs through onWorker while this thread's timer
    // finds the box and dismisses it.
    const bool returned = onWorker<bool>([&] {
        session.handle(BasicGraphicsEvent::showMessage("Hello there", "Greeting"));
        return true;
    });
    EXPECT_TRUE(returned);
    EXPECT_EQ(title, "Greeting");
    EXPECT_EQ(text, "Hello there");
}

TEST_F(GraphicsWindowSessionTest, WaitingForANamedSoundReturnsWhenItHasPlayed)
{
    QElapsedTimer timer;
    timer.start();
    onWorker<bool>([&] {
        session.handle(BasicGraphicsEvent::playSound("PlayChimesAndWait", std::nullopt, true));
        return true;
    });
    // The check comes after the call so that the blocking path is exercised even on machines
    // without audio.
    if (!AudioService::shared().isAvailable()) GTEST_SKIP() << "no audio device";
    EXPECT_GE(timer.elapsed(), 700); // the chimes last one second
    EXPECT_LT(timer.elapsed(), 30000);
    timer.restart();
    // Called on the GUI thread, a waiting sound returns at once instead of blocking until the
    // sound finishes.
    session.handle(BasicGraphicsEvent::playSound("PlayChimesAndWait", std::nullopt, true)); // GUI thread
    EXPECT_LT(timer.elapsed(), 500);
}

TEST_F(GraphicsWindowSessionTest, FileSoundsArePausedStoppedAndClearedByPath)
{
    QTemporaryDir folder;
    const std::string wav = folder.filePath("tone.wav").toStdString();
    QFile::copy(":/orvanta/sounds/bellring.wav", QString::fromStdString(wav));
    const std::string text = folder.filePath("notes.txt").toStdString();
    QFile notes(QString::fromStdString(text));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("this is not a sound");
    notes.close();
    QElapsedTimer timer;
    timer.start();
    // A file that is not a sound and a missing file must both return quickly, even though waiting
    // was requested.
    onWorker<bool>([&] {
        session.handle(BasicGraphicsEvent::playSound("", text, true));
        session.handle(BasicGraphicsEvent::playSound("", folder.filePath("missing.wav").toStdString(), true));
        return true;
    });
    EXPECT_LT(timer.elapsed(), 5000);
    if (!AudioService::shared().isAvailable()) GTEST_SKIP() << "no audio device";
    session.handle(BasicGraphicsEvent::playSound("", wav, false));
    ASSERT_TRUE(waitFor([&] { return session.soundPlayerCount() == 1; }));
    // Command names such as Pause and stop are matched without regard to case. Stopping a path
    // that was never played leaves the one player alone.
    session.handle(BasicGraphicsEvent::playSound("Pause", wav, false));
    session.handle(BasicGraphicsEvent::playSound("stop", std::string("/never/played.wav"), false));
    QTest::qWait(30);
    EXPECT_EQ(session.soundPlayerCount(), 1u);
    session.handle(BasicGraphicsEvent::playSound("STOP", wav, false));
    ASSERT_TRUE(waitFor([&] { return session.soundPlayerCount() == 0; }));
    // Played twice: the first keeps playing, and clear stops both.
    session.handle(BasicGraphicsEvent::playSound("", wav, false));
    session.handle(BasicGraphicsEvent::playSound("", wav, false));
    ASSERT_TRUE(waitFor([&] { return session.soundPlayerCount() == 1; }));
    QTest::qWait(30);
    const auto playing = [] {
        int count = 0;
        for (AudioService::SoundId id = 1; id < 10000; ++id) count += AudioService::shared().isPlaying(id) ? 1 : 0;
        return count;
    };
    EXPECT_EQ(playing(), 2);
    // Clear stops every sound started from the path, not only the most recent one.
    batch({BasicGraphicsEvent::clear()});
    EXPECT_EQ(session.soundPlayerCount(), 0u);
    EXPECT_EQ(playing(), 0);
}

} // namespace
