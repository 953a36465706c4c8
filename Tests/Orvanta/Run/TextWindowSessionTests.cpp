/*
 * Drives a text window session directly with write, configure, clear, show and hide events. It
 * checks the resulting character grid, its per-cell colour runs and the output text. Handled
 * events appear in a later outputChanged signal rather than at once, so the fixture counts those
 * signals and each send waits for a new one. Read is called from a separate thread because it
 * blocks until the GUI side submits or cancels input. The last test routes a real interpreter run
 * through the same session.
 */
#include "Run/TextWindowSession.hpp"
#include "RunTestSupport.hpp"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace RunTestSupport;

namespace {

struct TextWindowSessionTest : ::testing::Test {
    TextWindowSession session;
    int flushes = 0;

    void SetUp() override
    {
        QObject::connect(&session, &TextWindowSession::outputChanged, [this] { ++flushes; });
    }
    void send(std::initializer_list<BasicTextWindowEvent> events)
    {
        // The count is taken before handling, so only a flush that follows these events ends the
        // wait; the ASSERT fails the test after waitFor's 20 s limit.
        const int before = flushes;
        for (const auto& event : events) session.handle(event);
        ASSERT_TRUE(waitFor([&] { return flushes > before; }));
    }
    static BasicTextWindowEvent cursorAt(std::int64_t left, std::int64_t top)
    {
        BasicTextWindowConfiguration configuration;
        configuration.cursorLeft = left;
        configuration.cursorTop = top;
        // Passes true as configure's second argument. The colour tests call configure without it,
        // and there the cursor stays where writing left it.
        return BasicTextWindowEvent::configure(configuration, true);
    }
    const TextWindowSession::CellStyle& styleAt(std::size_t row, std::uint32_t cell)
    {
        // Takes the style of the last run whose first cell is at or before `cell`, relying on runs
        // being in ascending order; runs at 0, 2 and 3 give cell 2 the second run's style. The row
        // must exist and hold at least one run.
        const auto& runs = session.rows()[row].runs;
        std::uint32_t style = runs.front().style;
        for (const auto& run : runs)
            if (run.firstCell <= cell) style = run.style;
        return session.style(style);
    }
};

TEST_F(TextWindowSessionTest, CursorPlacedByTheProgramPadsWithBlanksInTheCurrentColours)
{
    // Moving to column 10 after "abc" fills columns 3 to 9 with seven blanks, and column 5 carries
    // the current black background.
    send({BasicTextWindowEvent::write("abc"), cursorAt(10, 0), BasicTextWindowEvent::write("x")});
    EXPECT_EQ(session.output(), "abc       x");
    EXPECT_EQ(styleAt(0, 5).background, "Black");
}

TEST_F(TextWindowSessionTest, ConfigureWithCursorTopFiveOnAnEmptyGridGivesFiveLineFeeds)
{
    // With no rows yet, top 5 adds five line feeds, giving six lines.
    send({cursorAt(0, 5)});
    EXPECT_EQ(session.output(), "\n\n\n\n\n");
    EXPECT_EQ(session.outputLineCount(), 6);
}

TEST_F(TextWindowSessionTest, AColourChangeDoesNotPullTheCursorBack)
{
    BasicTextWindowConfiguration red;
    red.foregroundColor = "Red";
    send(
        {BasicTextWindowEvent::write("Hello"), BasicTextWindowEvent::configure(red), BasicTextWindowEvent::write("X")});
    EXPECT_EQ(session.output(), "HelloX");
    EXPECT_EQ(styleAt(0, 0).foreground, "White");
    EXPECT_EQ(styleAt(0, 5).foreground, "Red");
    EXPECT_EQ(styleAt(0, 5).foregroundColor, QColor(255, 0, 0));
}

TEST_F(TextWindowSessionTest, ControlCharactersTabsAndOverwriting)
{
    struct Case {
        const char* text;
        const char* output;
    };
    // Tab stops fall every four columns: from column 0 or 3 a tab moves to 4, and from column 4 to
    // 8. A carriage return goes back to column 0 and overwrites. An accented letter or a flag pair
    // takes one cell each.
    const Case cases[] = {
        {"\tx", "    x"}, {"abc\tx", "abc x"},   {"abcd\tx", "abcd    x"}, {"ab\rX", "Xb"},
        {"a\nb", "a\nb"}, {"héllo\rH", "Héllo"}, {"🇫🇷x\r_", "_x"},         {"\n", "\n"},
    };
    for (const Case& c : cases) {
        session.beginProgram();
        send({BasicTextWindowEvent::write(c.text)});
        EXPECT_EQ(session.output(), QString::fromUtf8(c.output)) << c.text;
    }
}

TEST_F(TextWindowSessionTest, OverwritingReplacesCharacterAndColoursWithoutShrinkingTheRow)
{
    BasicTextWindowConfiguration blue;
    blue.foregroundColor = "Blue";
    blue.backgroundColor = "Yellow";
    send({BasicTextWindowEvent::write("abcdef"), cursorAt(2, 0), BasicTextWindowEvent::configure(blue),
          BasicTextWindowEvent::write("Z")});
    EXPECT_EQ(session.output(), "abZdef");
    EXPECT_EQ(styleAt(0, 1).foreground, "White");
    EXPECT_EQ(styleAt(0, 2).foreground, "Blue");
    EXPECT_EQ(styleAt(0, 2).background, "Yellow");
    EXPECT_EQ(styleAt(0, 3).foreground, "White");
    // Three runs: white before Z, blue on yellow for Z alone, and white again from cell 3 on.
    EXPECT_EQ(session.rows()[0].runs.size(), 3u);
}

TEST_F(TextWindowSessionTest, ColourTextsAndTheirFallbacks)
{
    EXPECT_EQ(TextWindowSession::color("Red"), QColor(255, 0, 0));
    // Unknown names give grey, while malformed hex gives white; eight hex digits carry alpha in
    // the last pair, here 0x80 = 128.
    EXPECT_EQ(TextWindowSession::color("nonsense"), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(TextWindowSession::color("#12"), QColor(255, 255, 255));
    EXPECT_EQ(TextWindowSession::color("#GGGGGG"), QColor(255, 255, 255));
    EXPECT_EQ(TextWindowSession::color("#FF000080"), QColor(255, 0, 0, 128));
    BasicTextWindowConfiguration transparent;
    transparent.backgroundColor = "transparent";
    send({BasicTextWindowEvent::configure(transparent), BasicTextWindowEvent::write("x")});
    EXPECT_EQ(styleAt(0, 0).backgroundColor.alpha(), 0);
}

TEST_F(TextWindowSessionTest, CursorIsClampedAndWritingPastTheLastColumnFinishes)
{
    // Left 5,000,000,000 clamps to column 100,000 and top -7 to 0. Later characters replace the
    // one in that last column, so the row stays at 100,001 cells and its last cell holds c.
    send({cursorAt(5'000'000'000, -7), BasicTextWindowEvent::write("ab\tc")});
    EXPECT_EQ(session.configuration().cursorTop, 0);
    EXPECT_EQ(session.rows()[0].cellCount(), 100001u);
    EXPECT_EQ(session.rows()[0].cell(100000), "c");
}

TEST_F(TextWindowSessionTest, ABurstOfWritesIsOneFlush)
{
    QSignalSpy spy(&session, &TextWindowSession::outputChanged);
    for (int i = 0; i < 500; ++i) session.handle(BasicTextWindowEvent::write("x"));
    ASSERT_TRUE(waitFor([&] { return spy.count() == 1; }));
    QTest::qWait(60);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(session.output().size(), 500);
}

TEST_F(TextWindowSessionTest, ClearShowAndHide)
{
    send({BasicTextWindowEvent::write("one\ntwo"), BasicTextWindowEvent::hide()});
    EXPECT_FALSE(session.isVisible());
    send({BasicTextWindowEvent::clear(), BasicTextWindowEvent::show(), BasicTextWindowEvent::write("z")});
    EXPECT_EQ(session.output(), "z");
    EXPECT_TRUE(session.isVisible());
}

TEST_F(TextWindowSessionTest, BeginProgramDropsAPendingFlush)
{
    BasicTextWindowConfiguration titled;
    titled.title = "Old";
    // These events are handled but not waited for, so their flush is still pending when
    // beginProgram runs.
    session.handle(BasicTextWindowEvent::configure(titled));
    session.handle(BasicTextWindowEvent::write("old"));
    session.beginProgram();
    QTest::qWait(60);
    EXPECT_EQ(session.output(), "");
    EXPECT_FALSE(session.hasOutput());
    EXPECT_EQ(session.configuration(), BasicTextWindowConfiguration());
}

TEST_F(TextWindowSessionTest, ReadPrintsThePromptAndEchoesTheSubmittedLine)
{
    send({BasicTextWindowEvent::write("Hi\n")});
    // read blocks until input is submitted or cancelled, so it runs on another thread while this
    // one pumps events.
    auto future = std::async(std::launch::async, [&] { return session.read("Name? "); });
    ASSERT_TRUE(waitFor([&] { return session.isWaitingForInput(); }));
    EXPECT_EQ(session.output(), "Hi\nName? ");
    session.setInputDraft("Ann");
    session.submitInput();
    ASSERT_TRUE(waitFor([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(future.get(), std::optional<std::string>("Ann"));
    // The submitted text is echoed after the prompt with a line feed, which moves the cursor to
    // row 2.
    EXPECT_EQ(session.output(), "Hi\nName? Ann\n");
    EXPECT_EQ(session.configuration().cursorTop, 2);
    EXPECT_FALSE(session.isWaitingForInput());
    EXPECT_TRUE(session.inputDraft().isEmpty());
}

TEST_F(TextWindowSessionTest, AnEmptySubmissionIsEmptyTextNotNothing)
{
    // Submitting an empty draft yields an optional holding "", distinct from the nullopt of a
    // cancel.
    auto future = std::async(std::launch::async, [&] { return session.read(""); });
    ASSERT_TRUE(waitFor([&] { return session.isWaitingForInput(); }));
    session.submitInput();
    ASSERT_TRUE(waitFor([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(future.get(), std::optional<std::string>(""));
}

TEST_F(TextWindowSessionTest, CancelDuringAReadReturnsNothingAndEchoesNothing)
{
    session.cancelPendingInput(); // nothing waits: nothing changes
    EXPECT_FALSE(session.isWaitingForInput());
    auto future = std::async(std::launch::async, [&] { return session.read("? "); });
    ASSERT_TRUE(waitFor([&] { return session.isWaitingForInput(); }));
    session.setInputDraft("typed");
    // Cancelling discards the typed draft: read returns nullopt, and only the prompt stays in the
    // output.
    session.cancelPendingInput();
    ASSERT_TRUE(waitFor([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(future.get(), std::nullopt);
    EXPECT_EQ(session.output(), "? ");
}

TEST_F(TextWindowSessionTest, AStoppedRunNeverWaitsForInput)
{
    auto cancellation = std::make_shared<BasicExecutionCancellation>();
    cancellation->cancel();
    // A token that is already cancelled makes read return nullopt without waiting for input.
    auto future = std::async(std::launch::async, [&] { return session.read("? ", cancellation); });
    ASSERT_TRUE(waitFor([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(future.get(), std::nullopt);
    EXPECT_FALSE(session.isWaitingForInput());
    // Called on the GUI thread, read also returns nullopt at once instead of waiting.
    EXPECT_EQ(session.read("on the GUI thread"), std::nullopt);
}

TEST_F(TextWindowSessionTest, ARealProgramWritesColouredTextAndReadsALine)
{
    BasicRunParameters run = programParameters("TextWindow.Write(\"Hello\")\n"
                                               "TextWindow.ForegroundColor = \"Red\"\n"
                                               "TextWindow.WriteLine(\"X\")\n"
                                               "name = TextWindow.Read()\n"
                                               "TextWindow.WriteLine(\"Hi \" + name)\n");
    // Both handlers route the interpreter's text events and Read calls into the session, and the
    // input provider shares the run's cancellation token.
    run.textWindowHandler = [this](const BasicTextWindowEvent& event) { session.handle(event); };
    run.inputProvider = [this, c = run.cancellation](const std::string& prompt) { return session.read(prompt, c); };
    auto future = std::async(std::launch::async, [run] { return BasicInterpreter::run(run); });
    ASSERT_TRUE(waitFor([&] { return session.isWaitingForInput(); }));
    session.setInputDraft("Bo");
    session.submitInput();
    ASSERT_TRUE(waitFor([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    const BasicExecutionResult result = future.get();
    ASSERT_TRUE(result.diagnostics.empty()) << result.diagnostics.front().description();
    // Read has no prompt, so the echoed "Bo" forms its own line. The output is polled because the
    // last writes may flush after run returns.
    ASSERT_TRUE(waitFor([&] { return session.output() == "HelloX\nBo\nHi Bo\n"; })) << session.output().toStdString();
    EXPECT_EQ(styleAt(0, 4).foreground, "White");
    EXPECT_EQ(styleAt(0, 5).foreground, "Red");
}

} // namespace
