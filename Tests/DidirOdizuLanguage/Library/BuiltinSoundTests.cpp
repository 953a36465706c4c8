// The Sound members as programs call them: the events they send, their argument errors and
// the music file that PlayMusic writes.
#include "RuntimeTestSupport.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

namespace fs = std::filesystem;
using PlaySound = BasicGraphicsEvent::PlaySound;

BasicGraphicsEvent play(std::string name, std::optional<std::string> path, bool wait)
{
    return BasicGraphicsEvent::playSound(std::move(name), std::move(path), wait);
}

struct SoundCase {
    const char* program;
    std::vector<BasicGraphicsEvent> events;
};

TEST(BuiltinSoundTests, EachMemberSendsItsOneEvent)
{
    const SoundCase cases[] = {
        // The path is the argument's text form, never resolved against a folder.
        {"Sound.Play(\"sounds/a b.wav\")", {play("", "sounds/a b.wav", false)}},
        {"Sound.PlayAndWait(\"/tmp/x.mp3\")", {play("", "/tmp/x.mp3", true)}},
        {"Sound.Pause(\"x.wav\")", {play("Pause", "x.wav", false)}},
        {"Sound.Stop(\"x.wav\")", {play("Stop", "x.wav", false)}},
        {"Sound.Play(12.50)", {play("", "12.5", false)}},
        {"Sound.Play(\"\")", {play("", "", false)}},
        {"sound.STOP(\"Y.WAV\", 99)", {play("Stop", "Y.WAV", false)}},
        {"Sound.PlayBellRing()", {play("playbellring", std::nullopt, false)}},
        {"Sound.PlayChime()", {play("playchime", std::nullopt, false)}},
        {"Sound.PlayChimes(1, \"x\")", {play("playchimes", std::nullopt, false)}},
        {"Sound.PlayClick()", {play("playclick", std::nullopt, false)}},
        {"Sound.PlayBellRingAndWait()", {play("playbellring", std::nullopt, true)}},
        {"Sound.PlayChimeAndWait()", {play("playchime", std::nullopt, true)}},
        {"SOUND.playchimesandwait()", {play("playchimes", std::nullopt, true)}},
        {"Sound.PlayClickAndWait()", {play("playclick", std::nullopt, true)}},
        {"Sound.SetVolume(55)", {BasicGraphicsEvent::setSoundVolume(0.55)}},
        {"Sound.SetVolume(150)", {BasicGraphicsEvent::setSoundVolume(1)}},
        {"Sound.SetVolume(-20)", {BasicGraphicsEvent::setSoundVolume(0)}},
        {"Sound.SetVolume(\"40\")", {BasicGraphicsEvent::setSoundVolume(0.4)}},
        {"Sound.SetVolume(\"True\" = \"True\")", {BasicGraphicsEvent::setSoundVolume(0.01)}},
    };
    for (const SoundCase& c : cases) {
        RuntimeRun run;
        run.run(c.program);
        EXPECT_FALSE(run.error) << c.program << ": " << run.errorMessage();
        EXPECT_EQ(run.graphicsEvents, c.events) << c.program;
        // Sound events are not rendering work.
        EXPECT_EQ(run.runtime->renderOperationCount, 0) << c.program;
    }
}

TEST(BuiltinSoundTests, MembersReturnNull)
{
    EXPECT_EQ(runProgram("a = Sound.PlayClick()\n"
                         "b = Sound.Play(\"x.wav\")\n"
                         "c = Sound.SetVolume(10)\n"
                         "TextWindow.WriteLine(\"[\" + a + b + c + \"]\" + Array.IsArray(a))"),
              "[]False\n");
}

TEST(BuiltinSoundTests, ArgumentErrorsQuoteTheNameAsWrittenAndSendNothing)
{
    struct ErrorCase {
        const char* program;
        const char* message;
    };
    const ErrorCase cases[] = {
        {"Sound.Play()", "Sound.Play is missing argument 1."},
        {"sound.playANDwait()", "sound.playANDwait is missing argument 1."},
        {"Sound.Pause()", "Sound.Pause is missing argument 1."},
        {"Sound.Stop()", "Sound.Stop is missing argument 1."},
        {"Sound.SetVolume()", "Sound.SetVolume is missing argument 1."},
        {"Sound.SetVolume(\"loud\")", "Sound.SetVolume requires a number; received 'loud'."},
        {"Sound.SetVolume(\" 5\")", "Sound.SetVolume requires a number; received ' 5'."},
        {"Sound.PlayMusic()", "Sound.PlayMusic is missing argument 1."},
        // Names that only resemble members are not Sound members.
        {"Sound.PlayClickAndWaitAndWait()",
         "Unknown method 'Sound.PlayClickAndWaitAndWait'. The library may not be implemented yet or its extension "
         "provider did not handle it."},
        {"Sound.PlayBell()",
         "Unknown method 'Sound.PlayBell'. The library may not be implemented yet or its extension provider did not "
         "handle it."},
    };
    for (const ErrorCase& c : cases) {
        RuntimeRun run;
        run.run(c.program);
        EXPECT_EQ(run.errorMessage(), c.message) << c.program;
        EXPECT_TRUE(run.graphicsEvents.empty()) << c.program;
    }
}

TEST(BuiltinSoundTests, WithoutAGraphicsHandlerNothingIsSentAndTheCallSucceeds)
{
    RuntimeRun run;
    run.runtime->graphicsWindowHandler = nullptr;
    run.run("Sound.PlayChimesAndWait()\nSound.SetVolume(3)\nTextWindow.WriteLine(\"done\")");
    EXPECT_FALSE(run.error) << run.errorMessage();
    EXPECT_EQ(run.runtime->output, "done\n");
}

// Points XDG_RUNTIME_DIR at a fresh folder, so the music lands in a private folder of the test.
class BuiltinSoundMusicTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::path(::testing::TempDir()) / "sound-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        if (const char* saved = std::getenv("XDG_RUNTIME_DIR")) previous_ = saved;
        ::setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
    }
    void TearDown() override
    {
        if (previous_) {
            ::setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        fs::remove_all(root_);
    }

    fs::path musicFolder() const { return root_ / "orvanta" / "Orvanta-Music"; }

    fs::path root_;
    std::optional<std::string> previous_;
};

TEST_F(BuiltinSoundMusicTests, PlayMusicWritesTheFileAndAsksToPlayIt)
{
    RuntimeRun run;
    run.run("Sound.PlayMusic(\"c\")\nsound.playmusic(\"C\")");
    ASSERT_FALSE(run.error) << run.errorMessage();
    ASSERT_EQ(run.graphicsEvents.size(), 2u);
    std::vector<fs::path> files;
    for (const BasicGraphicsEvent& event : run.graphicsEvents) {
        const auto* sound = std::get_if<PlaySound>(&event.value);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->name, "Music");
        EXPECT_FALSE(sound->wait);
        ASSERT_TRUE(sound->path);
        files.emplace_back(*sound->path);
    }
    // One quarter note at tempo 120: 11,025 samples after the 44-byte header.
    for (const fs::path& file : files) {
        EXPECT_EQ(file.parent_path(), musicFolder());
        EXPECT_EQ(fs::file_size(file), 22094u) << file;
    }
    EXPECT_NE(files[0], files[1]);
}

TEST_F(BuiltinSoundMusicTests, FaultyMusicStopsTheRunAtItsStatementAndSendsNothing)
{
    struct MusicErrorCase {
        const char* mml;
        const char* message;
    };
    const MusicErrorCase cases[] = {
        {"", "Sound.PlayMusic received an empty MML sequence."},
        {"T150 O5 L8", "Sound.PlayMusic received an empty MML sequence."},
        {"CDR4", "Unexpected MML command 'R'."},
        {"T300 C", "MML tempo must be from 32 to 255; received 300."},
        {"O9", "MML octave must be from 0 to 8; received 9."},
        {"L0", "MML note length must be from 1 to 64; received 0."},
        {"T32 C0C0C0C0C0C0C0", "MML sequence exceeds the 45-second safety limit."},
    };
    for (const MusicErrorCase& c : cases) {
        RuntimeRun run;
        run.run(std::string("TextWindow.WriteLine(\"before\")\n  Sound.PlayMusic(\"") + c.mml +
                "\")\nTextWindow.WriteLine(\"after\")");
        ASSERT_TRUE(run.error) << c.mml;
        EXPECT_EQ(run.error->message, c.message) << c.mml;
        EXPECT_EQ(run.error->token.line, 2) << c.mml;
        EXPECT_EQ(run.runtime->output, "before\n") << c.mml;
        EXPECT_TRUE(run.graphicsEvents.empty()) << c.mml;
    }
    EXPECT_FALSE(fs::exists(musicFolder()));
}

TEST_F(BuiltinSoundMusicTests, MusicIsWrittenEvenWithoutAGraphicsHandler)
{
    RuntimeRun run;
    run.runtime->graphicsWindowHandler = nullptr;
    run.run("x = Sound.PlayMusic(\"T32 C0C0C0C0C0C0\")\nTextWindow.WriteLine(\"[\" + x + \"]\")");
    ASSERT_FALSE(run.error) << run.errorMessage();
    EXPECT_EQ(run.runtime->output, "[]\n");
    ASSERT_TRUE(fs::is_directory(musicFolder()));
    const std::vector<fs::path> written{fs::directory_iterator(musicFolder()), fs::directory_iterator()};
    ASSERT_EQ(written.size(), 1u);
    // Six whole notes at tempo 32 fill the 45 seconds exactly.
    EXPECT_EQ(fs::file_size(written[0]), 44u + 992250u * 2u);
}

TEST_F(BuiltinSoundMusicTests, AFolderThatCannotBeMadeStopsTheRun)
{
    // A plain file where the private folder should be.
    {
        std::ofstream blocker(root_ / "orvanta");
    }
    RuntimeRun run;
    run.run("x = 1\nSound.PlayMusic(\"C\")");
    ASSERT_TRUE(run.error);
    // The platform's description of the failure, at the calling statement.
    EXPECT_NE(run.error->message.find((root_ / "orvanta").string()), std::string::npos) << run.error->message;
    EXPECT_EQ(run.error->token.line, 2);
    EXPECT_TRUE(run.graphicsEvents.empty());
}

} // namespace
