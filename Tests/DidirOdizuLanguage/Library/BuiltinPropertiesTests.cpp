// Built-in properties of GraphicsWindow, Mouse, Controls, Timer, Program, File, Desktop, the
// personal folder, Turtle, shape animation, Clock and Math.
#include "Core/BasicRuntimeTimerDriver.hpp"
#include "Foundation/BasicUserDirectories.hpp"
#include "Library/BasicLibraryState.hpp"
#include "RuntimeTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

// Counts only the Configure events among the graphics events the run recorded.
std::size_t configureEvents(const RuntimeRun& run)
{
    return static_cast<std::size_t>(
        std::count_if(run.graphicsEvents.begin(), run.graphicsEvents.end(),
                      [](const auto& e) { return std::holds_alternative<BasicGraphicsEvent::Configure>(e.value); }));
}

TEST(BuiltinPropertiesTests, WindowSettingsAreClampedAndEachWriteSendsTheConfiguration)
{
    struct Case {
        const char* assignment;
        const char* readBack;
    };
    // Width is clamped to 160..4096, and Height has 120 as its floor. A text with no number form
    // such as "wide" reads back 640, while "nan" goes to the maximum and "-inf" to the minimum.
    // FontSize stays within 1..256, and a bad Top reads 20. Left keeps negatives and fractions,
    // and Title stores 3 + 4 as "7". The flag members read "no" as False and " Yes ", "ON" or 2 as
    // True.
    const std::vector<Case> cases = {
        {"GraphicsWindow.Width = 10000", "4096"},
        {"GraphicsWindow.Width = 50", "160"},
        {"GraphicsWindow.Width = \"wide\"", "640"},
        {"GraphicsWindow.Width = \"nan\"", "4096"},
        {"GraphicsWindow.Width = \"-inf\"", "160"},
        {"GraphicsWindow.Height = 1", "120"},
        {"GraphicsWindow.Height = \"nan\"", "4096"},
        {"GraphicsWindow.FontSize = 0", "1"},
        {"GraphicsWindow.FontSize = 300.5", "256"},
        {"GraphicsWindow.Top = \"x\"", "20"},
        {"GraphicsWindow.Left = -7.5", "-7.5"},
        {"GraphicsWindow.Title = 3 + 4", "7"},
        {"GraphicsWindow.BackgroundColor = \"Navy\"", "Navy"},
        {"GraphicsWindow.FontName = \"Courier\"", "Courier"},
        {"GraphicsWindow.CanResize = \"no\"", "False"},
        {"GraphicsWindow.CanResize = \" Yes \"", "True"},
        {"GraphicsWindow.FontBold = 2", "True"},
        {"GraphicsWindow.FontItalic = \"ON\"", "True"},
    };
    for (const Case& c : cases) {
        RuntimeRun run;
        // The member is the assignment text up to its first space, so "GraphicsWindow.Width =
        // 10000" gives "GraphicsWindow.Width", and the second line reads back what was just
        // written.
        const std::string member = std::string(c.assignment).substr(0, std::string(c.assignment).find(' '));
        run.run(std::string(c.assignment) + "\nTextWindow.WriteLine(" + member + ")");
        EXPECT_EQ(run.runtime->output, std::string(c.readBack) + "\n") << c.assignment;
        // Each write sends exactly one Configure event, and its configuration must equal the
        // runtime's current one.
        ASSERT_EQ(run.graphicsEvents.size(), 1u) << c.assignment;
        const auto& sent = std::get<BasicGraphicsEvent::Configure>(run.graphicsEvents[0].value).configuration;
        EXPECT_EQ(sent, run.runtime->graphicsConfiguration) << c.assignment;
    }
}

TEST(BuiltinPropertiesTests, DrawingStateChangesSendNothing)
{
    RuntimeRun run;
    run.run(R"(
GraphicsWindow.PenWidth = 0
TextWindow.WriteLine(GraphicsWindow.PenWidth)
GraphicsWindow.PenWidth = "nan"
TextWindow.WriteLine(GraphicsWindow.PenWidth)
GraphicsWindow.PenWidth = "thick"
TextWindow.WriteLine(GraphicsWindow.PenWidth)
GraphicsWindow.PenColor = "Red"
GraphicsWindow.BrushColor = 5
TextWindow.WriteLine(GraphicsWindow.PenColor + GraphicsWindow.BrushColor))");
    // PenWidth 0 reads 0.5, "nan" reads 100 and "thick" reads 1. BrushColor 5 joins "Red" as text.
    EXPECT_EQ(run.runtime->output, "0.5\n100\n1\nRed5\n");
    // Pen and brush changes stay in the runtime, so no event of any kind is sent.
    EXPECT_EQ(configureEvents(run), 0u);
    EXPECT_TRUE(run.graphicsEvents.empty());
}

TEST(BuiltinPropertiesTests, OnlyTheMousePositionsAcceptWrites)
{
    RuntimeRun run;
    run.run(R"(
GraphicsWindow.MouseX = 5
TextWindow.WriteLine(GraphicsWindow.MouseX)
Mouse.MouseX = 5
Mouse.MouseY = "x"
TextWindow.WriteLine(GraphicsWindow.MouseX + " " + Mouse.MouseX + " " + Mouse.MouseY)
GraphicsWindow.LastKey = "Q"
TextWindow.WriteLine("[" + GraphicsWindow.LastKey + "]")
Controls.LastClickedButton = "B"
TextWindow.WriteLine("[" + Controls.LastClickedButton + "]"))");
    // The ignored writes raise no runtime error.
    EXPECT_EQ(run.errorMessage(), "");
    // GraphicsWindow.MouseX reads 0 after its write, Mouse.MouseX reads 5, and Mouse.MouseY reads
    // 0 for the text "x". LastKey and LastClickedButton ignore writes and stay empty.
    EXPECT_EQ(run.runtime->output, "0\n5 5 0\n[]\n[]\n");
    EXPECT_TRUE(run.graphicsEvents.empty());
}

TEST(BuiltinPropertiesTests, InputStateReadsEveryButtonAndModifierFlag)
{
    RuntimeRun run;
    BasicRuntime& r = *run.runtime;
    // Input flags are set directly on the runtime before the run, so the program reads them
    // without any window events.
    r.graphicsLeftButtonDown = true;
    r.graphicsX2ButtonDown = true;
    // The "option" entry alone makes both IsAltKeyDown and IsOptionKeyDown True in the expected
    // output.
    r.graphicsModifiersDown = {"option", "command"};
    r.graphicsMouseWheelDeltaY = -3;
    BasicLibraryState::of(r).lastTypedTextBox = "Control4";
    run.run(R"(
TextWindow.WriteLine(Mouse.IsLeftButtonDown + " " + GraphicsWindow.IsRightButtonDown + " " + Mouse.IsMiddleButtonDown + " " + GraphicsWindow.IsX1ButtonDown + " " + Mouse.IsX2ButtonDown)
TextWindow.WriteLine(GraphicsWindow.IsAltKeyDown + " " + GraphicsWindow.IsOptionKeyDown + " " + GraphicsWindow.IsCommandKeyDown + " " + GraphicsWindow.IsShiftKeyDown)
TextWindow.WriteLine(Mouse.MouseWheelDeltaY + " " + Controls.LastTypedTextBox))");
    // Mouse and GraphicsWindow members read the same flags: left and X2 are True; right, middle
    // and X1 are False.
    EXPECT_EQ(run.runtime->output, "True False False False True\nTrue True True False\n-3 Control4\n");
}

TEST(BuiltinPropertiesTests, TimerIntervalAcceptsTenToOneHundredMillionMilliseconds)
{
    const std::string message = "Timer.Interval must be between 10 and 100000000 milliseconds.";
    // Both bounds are inclusive: 10 and 100000000 pass, while 9.99, 100000000.5, -1 and "nan"
    // fail. "none" has no number form and is accepted without error.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"5", message},  {"9.99", message}, {"100000000.5", message}, {"\"nan\"", message},
        {"-1", message}, {"10", ""},        {"100000000", ""},        {"\"none\"", ""}, // no number form: 1000
    };
    for (const auto& [value, error] : cases) {
        RuntimeRun run;
        run.run("Timer.Interval = 250\nTimer.Interval = " + value);
        EXPECT_EQ(run.errorMessage(), error) << value;
        if (!error.empty()) {
            // A rejected value leaves the earlier 250 in place.
            EXPECT_EQ(run.runtime->timerIntervalMilliseconds, 250) << value;
        }
    }
    RuntimeRun run;
    run.run("Timer.Interval = 5");
    EXPECT_EQ(run.runtime->timerIntervalMilliseconds, 1000);
    EXPECT_EQ(run.error->token.line, 1);
    // A text with no number form reads back as 1000.
    EXPECT_EQ(runProgram("Timer.Interval = \"x\"\nTextWindow.WriteLine(Timer.Interval)"), "1000\n");
}

TEST(BuiltinPropertiesTests, TimerIntervalReconfiguresTheDriverOnlyWithATickHandler)
{
    RuntimeRun run;
    // The same driver and runtime serve all three runs below, so the Tick handler set in the
    // second run is still attached in the third.
    auto driver = std::make_shared<BasicRuntimeTimerDriver>();
    run.runtime->timerDriver = driver;
    run.run("Timer.Interval = 500");
    // The driver takes seconds, so 500 ms becomes 0.5. Without a Tick handler it stays inactive.
    EXPECT_DOUBLE_EQ(driver->configuredIntervalSeconds(), 0.5);
    EXPECT_FALSE(driver->configuredActive());

    run.run("Sub T\nEndSub\nTimer.Tick = T\nTimer.Interval = 20000");
    EXPECT_DOUBLE_EQ(driver->configuredIntervalSeconds(), 20);
    EXPECT_TRUE(driver->configuredActive());

    // After Pause the interval is still passed on, but the driver stays inactive.
    run.run("Timer.Pause()\nTimer.Interval = 30000");
    EXPECT_DOUBLE_EQ(driver->configuredIntervalSeconds(), 30);
    EXPECT_FALSE(driver->configuredActive());
    driver->stop();
}

TEST(BuiltinPropertiesTests, ProgramFileAndDesktopProperties)
{
    RuntimeRun run;
    run.runtime->programArguments = {"a", "b", "c"};
    // Program.Directory reads this folder with the trailing slash dropped.
    run.runtime->workingDirectory = "/tmp/some folder/";
    BasicLibraryState::of(*run.runtime).desktopWidth = 2560;
    run.run(R"(
TextWindow.WriteLine(Program.ArgumentCount)
TextWindow.WriteLine(Program.Directory)
Program.ArgumentCount = 9
TextWindow.WriteLine(Program.ArgumentCount)
File.LastError = 42
TextWindow.WriteLine(File.LastError)
TextWindow.WriteLine(Desktop.Width + "x" + Desktop.Height))");
    // ArgumentCount ignores the write of 9, and File.LastError keeps 42. Desktop.Height reads 900
    // when only the width was set.
    EXPECT_EQ(run.runtime->output, "3\n/tmp/some folder\n3\n42\n2560x900\n");
    // The write lands in the library state as the text "42".
    EXPECT_EQ(BasicLibraryState::of(*run.runtime).fileLastError, "42");
}

TEST(BuiltinPropertiesTests, TurtleSpeedIsClampedAndPositionsMoveTheTurtle)
{
    RuntimeRun run;
    run.run(R"(
Turtle.Speed = 0
TextWindow.WriteLine(Turtle.Speed)
Turtle.Speed = 99
TextWindow.WriteLine(Turtle.Speed)
Turtle.Speed = "nan"
TextWindow.WriteLine(Turtle.Speed)
Turtle.Speed = "slow"
TextWindow.WriteLine(Turtle.Speed)
Turtle.Angle = "x"
Turtle.Angle = 45
Turtle.X = "a"
TextWindow.WriteLine(Turtle.X + "," + Turtle.Y + " " + Turtle.Angle + " " + Turtle.IsPenDown + " " + Turtle.IsVisible))");
    // Speed is clamped to 1..10: "nan" gives 10 and "slow" gives 5. Angle ends at 45 after the
    // ignored "x", X reads 400 after the write of "a", and pen and visibility read False.
    EXPECT_EQ(run.runtime->output, "1\n10\n10\n5\n400,260 45 False False\n");
    // A hidden turtle that never was shown sends nothing.
    EXPECT_TRUE(run.graphicsEvents.empty());

    RuntimeRun drawing;
    // Pen down and visible are set directly in the library state, so moves draw a trail and update
    // the turtle shape.
    BasicLibraryState::of(*drawing.runtime).turtle.penDown = true;
    BasicLibraryState::of(*drawing.runtime).turtle.visible = true;
    drawing.run("GraphicsWindow.PenColor = \"Red\"\nTurtle.Speed = 10\nTurtle.X = 500\nTurtle.Y = 100");
    // Two moves give four events; the first is the trail of the X move.
    ASSERT_EQ(drawing.graphicsEvents.size(), 4u);
    const auto& trail = std::get<BasicGraphicsEvent::Draw>(drawing.graphicsEvents[0].value).command;
    EXPECT_EQ(trail.kind, BasicGraphicsCommand::Kind::line);
    // Changing X moves along the row, from (400,260) to (500,260).
    EXPECT_EQ(std::make_tuple(trail.x, trail.y, trail.x2, trail.y2), std::make_tuple(400.0, 260.0, 500.0, 260.0));
    EXPECT_EQ(trail.penColor, "Red");
    const auto& shape = std::get<BasicGraphicsEvent::AddOrUpdateShape>(drawing.graphicsEvents[3].value);
    EXPECT_EQ(shape.shape.id, "Turtle");
    // The shape sits 14 pixels left of and above the turtle point (500,100), at (486,86). Speed 10
    // gives an animation duration of 0.
    EXPECT_EQ(std::make_pair(shape.shape.x, shape.shape.y), std::make_pair(486.0, 86.0));
    EXPECT_EQ(shape.animationDuration, 0);
    EXPECT_EQ(BasicLibraryState::of(*drawing.runtime).graphicsShapeOrder, std::vector<std::string>{"Turtle"});

    // A move to a point that is no number animates for the longest time, never for NaN seconds.
    RuntimeRun slow;
    BasicLibraryState::of(*slow.runtime).turtle.visible = true;
    slow.run("Turtle.X = 500\nTurtle.Y = \"nan\"");
    ASSERT_EQ(slow.graphicsEvents.size(), 2u);
    // For this 100-pixel move along X, the expected duration is 100 * 5 / 500 = 1.
    EXPECT_DOUBLE_EQ(std::get<BasicGraphicsEvent::AddOrUpdateShape>(slow.graphicsEvents[0].value).animationDuration,
                     100.0 * 5 / 500);
    EXPECT_EQ(std::get<BasicGraphicsEvent::AddOrUpdateShape>(slow.graphicsEvents[1].value).animationDuration, 8);
}

TEST(BuiltinPropertiesTests, AnimationIntervalIsCappedAndResentToSpriteShapes)
{
    RuntimeRun run;
    BasicRuntime& r = *run.runtime;
    BasicGraphicsShape plain;
    plain.id = "Shape1";
    BasicGraphicsShape sprite = plain;
    sprite.id = "Shape2";
    // Only Shape2 and Shape3 have sprite columns; Shape1 keeps an interval of 0 throughout.
    sprite.spriteColumns = 2;
    BasicGraphicsShape huge = plain;
    huge.id = "Shape3";
    // Shape3 uses the largest int64 sprite sizes, and its stored interval must still follow each
    // write.
    huge.spriteColumns = std::numeric_limits<std::int64_t>::max();
    huge.spriteRows = std::numeric_limits<std::int64_t>::max();
    for (const auto& shape : {plain, sprite, huge}) {
        BasicLibraryState::of(r).graphicsShapes[shape.id] = shape;
        BasicLibraryState::of(r).graphicsShapeOrder.push_back(shape.id);
    }
    // "Gone" is listed in the order but has no entry in graphicsShapes; each write must still
    // yield exactly two events.
    BasicLibraryState::of(r).graphicsShapeOrder.push_back("Gone");

    const std::vector<std::pair<std::string, double>> cases = {
        {"-5", 0}, {"20000", 10000}, {"\"nan\"", 10000}, {"\"fast\"", 100}, {"40", 40}};
    for (const auto& [value, stored] : cases) {
        // Cleared before each run, so the count covers only this write.
        run.graphicsEvents.clear();
        // The setting is written through LDShapes and read back through Shapes.
        run.run("LDShapes.AnimationInterval = " + value + "\nTextWindow.WriteLine(Shapes.AnimationInterval)");
        EXPECT_EQ(BasicLibraryState::of(r).graphicsAnimationIntervalMilliseconds, stored) << value;
        ASSERT_EQ(run.graphicsEvents.size(), 2u) << value;
        const auto& first = std::get<BasicGraphicsEvent::AddOrUpdateShape>(run.graphicsEvents[0].value);
        // The first event is for Shape2, carrying the new interval with an animation duration of
        // 0.
        EXPECT_EQ(first.shape.id, "Shape2");
        EXPECT_EQ(first.shape.spriteIntervalMilliseconds, stored);
        EXPECT_EQ(first.animationDuration, 0);
        EXPECT_EQ(BasicLibraryState::of(r).graphicsShapes["Shape3"].spriteIntervalMilliseconds, stored);
        EXPECT_EQ(BasicLibraryState::of(r).graphicsShapes["Shape1"].spriteIntervalMilliseconds, 0);
    }
}

TEST(BuiltinPropertiesTests, ReadOnlyAndUnknownMembersKeepTheirStoredValues)
{
    // Math.Pi ignores the write, and lower-case math still resolves to the same class.
    EXPECT_EQ(runProgram("Math.Pi = 3\nTextWindow.WriteLine(Math.Pi)\nTextWindow.WriteLine(math.E)"),
              "3.141592653589793\n2.718281828459045\n");
    // An unknown class stores any member written to it; a member never written reads as empty.
    EXPECT_EQ(runProgram("MyThing.Value = 3\nTextWindow.WriteLine(MyThing.Value)\nTextWindow.WriteLine(\"[\" + "
                         "MyThing.Other + \"]\")"),
              "3\n[]\n");
}

TEST(BuiltinPropertiesTests, ClockPropertiesReadTheCurrentTime)
{
    RuntimeRun run;
    // Each line prints True only when the property forms, without parentheses, give plausible
    // current values.
    run.run(R"(
TextWindow.WriteLine(Clock.WeekDay = Clock.DayOfWeek)
TextWindow.WriteLine(Clock.Month >= 1 And Clock.Month <= 12 And Clock.Hour <= 23 And Clock.Millisecond < 1000)
TextWindow.WriteLine(Clock.ElapsedMilliseconds > 3900000000000))");
    EXPECT_EQ(run.runtime->output, "True\nTrue\nTrue\n");
}

// The documents folder of the user-dirs file, with the home folder as fallback.
class PersonalFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each fixture gets its own folder, named from the process id and a running counter, so
        // repeated or concurrent runs do not share files.
        root_ = std::filesystem::temp_directory_path() /
            ("orv-personal-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(root_ / "config");
        // Saved before being overwritten, so TearDown can restore or unset each one.
        saveVariable("HOME");
        saveVariable("XDG_CONFIG_HOME");
        // XDG_DOCUMENTS_DIR is removed, so the first lookup sees neither a file nor the variable.
        saveVariable("XDG_DOCUMENTS_DIR");
        ::setenv("HOME", (root_ / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        ::unsetenv("XDG_DOCUMENTS_DIR");
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved_) {
            // A variable that was unset at the start is unset again, not set to an empty value.
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        std::filesystem::remove_all(root_);
    }
    // The settings file lives in XDG_CONFIG_HOME, which SetUp points at root_/config.
    void writeUserDirs(const std::string& text) { std::ofstream(root_ / "config" / "user-dirs.dirs") << text; }
    // Each call starts a fresh program run, so file or environment changes made between calls are
    // seen.
    std::string personal() { return runProgram("TextWindow.Write(OperatingSystem.Personal)"); }

    std::filesystem::path root_;

private:
    void saveVariable(const char* name)
    {
        const char* value = std::getenv(name);
        saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    static inline int counter_ = 0;
};

TEST_F(PersonalFolderTest, ReadsTheDocumentsEntryOrFallsBackToHome)
{
    const std::string home = (root_ / "home").string();
    // With no settings file, the home folder is returned.
    EXPECT_EQ(personal(), home);

    writeUserDirs("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                  "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente/\"\n");
    // $HOME is expanded and the trailing slash is dropped.
    EXPECT_EQ(personal(), home + "/Dokumente");

    writeUserDirs("XDG_DOCUMENTS_DIR=\"/data/docs/../papers\"\n");
    // ".." is folded away: /data/docs/../papers becomes /data/papers.
    EXPECT_EQ(personal(), "/data/papers");

    // A relative or unquoted value is ignored; the environment variable comes next.
    writeUserDirs("XDG_DOCUMENTS_DIR=\"Documents\"\nXDG_DOCUMENTS_DIR=$HOME/x\n");
    EXPECT_EQ(personal(), home);
    ::setenv("XDG_DOCUMENTS_DIR", "/srv/docs", 1);
    EXPECT_EQ(personal(), "/srv/docs");
}

TEST_F(PersonalFolderTest, AnEndlessOrPipedSettingsFileFallsBack)
{
    ::setenv("XDG_DOCUMENTS_DIR", "/srv/docs", 1);
    // /dev/zero never ends, so reading it must give up and fall back to the variable.
    std::filesystem::create_symlink("/dev/zero", root_ / "config" / "user-dirs.dirs");
    EXPECT_EQ(personal(), "/srv/docs");
    std::filesystem::remove(root_ / "config" / "user-dirs.dirs");
    // A FIFO with no writer blocks an ordinary open for reading, yet the lookup must still return
    // and fall back.
    ASSERT_EQ(::mkfifo((root_ / "config" / "user-dirs.dirs").c_str(), 0600), 0);
    EXPECT_EQ(personal(), "/srv/docs");
}

TEST(UserDirectoriesTests, UserDirsValuesFollowTheFileFormat)
{
    const std::filesystem::path home = "/home/ann";
    struct Case {
        const char* text;
        std::optional<std::string> expected;
    };
    // $HOME is expanded only as a whole name, so $HOMEWORK gives nothing. Commented lines,
    // unterminated quotes and longer key names are ignored, and escaped quotes are unescaped. When
    // the key repeats, the last line wins.
    const std::vector<Case> cases = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Documents\"", "/home/ann/Documents"},
        {"  XDG_DOCUMENTS_DIR=\"$HOME\"\n", "/home/ann"},
        {"XDG_DOCUMENTS_DIR=\"$HOMEWORK/x\"", std::nullopt},
        {"#XDG_DOCUMENTS_DIR=\"/a\"", std::nullopt},
        {"XDG_DOCUMENTS_DIR=\"/with \\\"quote\\\"\"", "/with \"quote\""},
        {"XDG_DOCUMENTS_DIR=\"/unterminated", std::nullopt},
        {"XDG_DOCUMENTS_DIR=\"/first\"\nXDG_DOCUMENTS_DIR=\"/second\"", "/second"},
        {"XDG_DOCUMENTS_DIRX=\"/a\"", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // userDirsValue parses the text directly, with home passed explicitly, so no file or
        // environment is involved.
        const auto value = BasicUserDirectories::userDirsValue(c.text, "XDG_DOCUMENTS_DIR", home);
        // The path is compared as a string, with nullopt when nothing was found.
        EXPECT_EQ(value ? std::optional<std::string>(value->string()) : std::nullopt, c.expected) << c.text;
    }
}

} // namespace
