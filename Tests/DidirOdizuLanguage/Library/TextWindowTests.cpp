// TextWindow members and properties, and the events they send.
#include "RuntimeTestSupport.hpp"

#include <gtest/gtest.h>

namespace {

// The events as short texts: write:<text>, configure:<cursorLeft>,<cursorTop>,<title>, clear, show, hide.
std::vector<std::string> describe(const std::vector<BasicTextWindowEvent>& events)
{
    std::vector<std::string> texts;
    for (const BasicTextWindowEvent& event : events) {
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                // The final else reports every remaining alternative as "hide", so an added event
                // alternative would show up as hide.
                if constexpr (std::is_same_v<T, BasicTextWindowEvent::Write>)
                    texts.push_back("write:" + value.text);
                else if constexpr (std::is_same_v<T, BasicTextWindowEvent::Configure>)
                    texts.push_back("configure:" + std::to_string(value.configuration.cursorLeft) + "," +
                                    std::to_string(value.configuration.cursorTop) + "," + value.configuration.title);
                else if constexpr (std::is_same_v<T, BasicTextWindowEvent::Clear>)
                    texts.push_back("clear");
                else if constexpr (std::is_same_v<T, BasicTextWindowEvent::Show>)
                    texts.push_back("show");
                else
                    texts.push_back("hide");
            },
            event.value);
    }
    return texts;
}

TEST(TextWindowTest, WritesAppendOutputAndSendOneWriteEach)
{
    RuntimeRun run;
    // Write("") still sends an empty write, WriteLine() sends just a newline, and the extra
    // argument of the last WriteLine is ignored.
    run.run("TextWindow.WriteLine()\nTextWindow.Write(\"\")\nTextWindow.Write(5)\nTextWindow.WriteLine(True)\n"
            "TextWindow.WriteLine(\"a\", \"ignored\")");
    EXPECT_FALSE(run.error) << run.errorMessage();
    // Output accumulates every write, and True is printed as text.
    EXPECT_EQ(run.runtime->output, "\n5True\na\n");
    EXPECT_EQ(describe(run.textEvents),
              (std::vector<std::string>{"write:\n", "write:", "write:5", "write:True\n", "write:a\n"}));
    // Writing alone makes the window visible.
    EXPECT_TRUE(run.runtime->textWindowVisible);
}

TEST(TextWindowTest, ClearEmptiesOutputAndSendsClearThenConfiguration)
{
    RuntimeRun run;
    run.run("TextWindow.CursorLeft = 4\nTextWindow.WriteLine(\"A\")\nTextWindow.Clear()\nTextWindow.Write(\"B\")");
    EXPECT_EQ(run.runtime->output, "B");
    // Setting CursorLeft sends a configure right away. Clear empties the output, then sends clear
    // and a configure with the cursor back at 0,0. The title stays "TextWindow" throughout.
    EXPECT_EQ(describe(run.textEvents),
              (std::vector<std::string>{"configure:4,0,TextWindow", "write:A\n", "clear", "configure:0,0,TextWindow",
                                        "write:B"}));
}

TEST(TextWindowTest, OnlyPlacingTheCursorOrClearingMovesIt)
{
    RuntimeRun run;
    run.run("TextWindow.CursorTop = 2\nTextWindow.ForegroundColor = \"Red\"\nTextWindow.CursorLeft = 1\n"
            "TextWindow.Title = \"T\"\nTextWindow.Clear()");
    std::vector<bool> moves;
    for (const BasicTextWindowEvent& event : run.textEvents)
        if (const auto* configure = std::get_if<BasicTextWindowEvent::Configure>(&event.value))
            moves.push_back(configure->movesCursor);
    // Every property write sends a configure, but movesCursor is true only for CursorTop,
    // CursorLeft and Clear.
    EXPECT_EQ(moves, (std::vector<bool>{true, false, true, false, true}));
}

TEST(TextWindowTest, ShowHideAndVisibility)
{
    RuntimeRun run;
    run.run("TextWindow.PauseIfVisible()\nTextWindow.Show()\nTextWindow.Hide()\nTextWindow.WriteLine(1)\n");
    // The later write leaves the window visible without sending a show event, so the second
    // PauseIfVisible on the same run prompts.
    EXPECT_TRUE(run.prompts.empty()); // PauseIfVisible read nothing: the window was not visible
    EXPECT_EQ(describe(run.textEvents), (std::vector<std::string>{"show", "hide", "write:1\n"}));
    EXPECT_TRUE(run.runtime->textWindowVisible);
    run.run("TextWindow.PauseIfVisible()");
    EXPECT_EQ(run.prompts, std::vector<std::string>{"Press Enter to continue..."});
}

TEST(TextWindowTest, ReadingMembers)
{
    RuntimeRun run;
    // Each read consumes one line in order; std::nullopt marks the end of input. ReadKey keeps
    // only the first character of its line, so the second ReadKey reads the empty line.
    run.inputLines = {"hello", "", "  Name  ", " 42\n", std::nullopt, "x"};
    run.run("TextWindow.WriteLine(TextWindow.ReadKey())\n"
            "TextWindow.WriteLine(\"[\" + TextWindow.ReadKey() + \"]\")\n"
            "TextWindow.WriteLine(\"[\" + TextWindow.Read(\"Name?\") + \"]\")\n"
            "TextWindow.WriteLine(TextWindow.ReadNumber() + 1)\n"
            "TextWindow.WriteLine(\"[\" + TextWindow.ReadLine() + \"]\")\n"
            "TextWindow.Pause()\n"
            "TextWindow.PauseWithoutMessage()\n"
            "TextWindow.WriteLine(TextWindow.VerifyAccess())\n");
    EXPECT_FALSE(run.error) << run.errorMessage();
    // ReadNumber accepts surrounding spaces and a trailing newline (42 plus 1 prints 43), Read
    // keeps its spaces, and ReadLine at end of input gives empty text.
    EXPECT_EQ(run.runtime->output, "h\n[]\n[  Name  ]\n43\n[]\nTrue\n");
    // Every read member prompts once, even PauseWithoutMessage after the six lines have run out.
    EXPECT_EQ(run.prompts, (std::vector<std::string>{"", "", "Name?", "", "", "Press Enter to continue...", ""}));
}

TEST(TextWindowTest, ReadKeyTakesAWholeCharacter)
{
    RuntimeRun run;
    run.inputLines = {"e\u0301t\u00e9"};
    run.run("TextWindow.Write(TextWindow.ReadKey())");
    // ReadKey returns the first whole character, e plus combining acute, not just the e byte.
    EXPECT_EQ(run.runtime->output, "e\u0301");
}

TEST(TextWindowTest, ReadNumberFailures)
{
    // An inner space, an empty line and end of input all fail with the same message; lowercase
    // member names are accepted.
    for (std::optional<std::string> line : {std::optional<std::string>("4 2"), std::optional<std::string>(""),
                                            std::optional<std::string>(std::nullopt)}) {
        RuntimeRun run;
        run.inputLines = {line};
        run.run("x = textwindow.readnumber()");
        EXPECT_EQ(run.errorMessage(), "TextWindow.ReadNumber expected a numeric response.");
    }
    RuntimeRun noProvider;
    // With no input provider at all, ReadNumber fails the same way.
    noProvider.runtime->inputProvider = nullptr;
    noProvider.run("x = TextWindow.ReadNumber()");
    EXPECT_EQ(noProvider.errorMessage(), "TextWindow.ReadNumber expected a numeric response.");
}

TEST(TextWindowTest, PropertiesReadAndWrite)
{
    RuntimeRun run;
    run.run("TextWindow.CursorLeft = -3\nTextWindow.Write(TextWindow.CursorLeft)\n"
            "TextWindow.CursorLeft = 7.9\nTextWindow.Write(TextWindow.CursorLeft)\n");
    EXPECT_FALSE(run.error) << run.errorMessage();
    // CursorLeft -3 clamps to 0 and 7.9 truncates to 7, so the output is "07".
    EXPECT_EQ(run.runtime->output, "07");
    RuntimeRun values;
    values.run(
        "TextWindow.Top = \"x\"\nTextWindow.Left = 55\nTextWindow.Title = 3\nTextWindow.ForegroundColor = \"Red\"\n"
        "TextWindow.BackgroundColor = \"#000\"\nTextWindow.CursorTop = 2^70\nTextWindow.Anything = 1\n"
        "TextWindow.Write(TextWindow.Top + \" \" + TextWindow.Left + \" \" + TextWindow.Title + \" \" + "
        "TextWindow.ForegroundColor + \" \" + TextWindow.BackgroundColor + \" \" + TextWindow.Anything)");
    // Top set to "x" reads back as 20, Title set to 3 reads back as "3", the colours come back as
    // given, and the unknown Anything is stored and read back.
    EXPECT_EQ(values.runtime->output, "20 55 3 Red #000 1");
    const BasicTextWindowConfiguration& configuration = values.runtime->textWindowConfiguration;
    // 2^70 saturates to INT64_MAX instead of overflowing.
    EXPECT_EQ(configuration.cursorTop, INT64_MAX);
    // Every write sends the whole configuration, also for an unknown TextWindow name.
    EXPECT_EQ(describe(values.textEvents).size(), 8u);
}

} // namespace
