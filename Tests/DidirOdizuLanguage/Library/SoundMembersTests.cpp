/*
 * Tests the sound members. Member names are looked up without regard to case and resolve to kinds.
 * File members become PlaySound events that carry the path exactly as given, and system sound
 * members become events naming a lowercased sound with a wait flag. Volume becomes a value clamped
 * to 0..1, and music text is rendered by the MML synthesizer into a WAV file whose path is sent in
 * a "Music" PlaySound event. The music tests each get a fresh folder from mkdtemp, which TearDown
 * removes with everything written into it.
 */
#include <gtest/gtest.h>

#include "RuntimeFolderOverride.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <regex>
#include <string>

#include "Foundation/BasicPlatformError.hpp"
#include "Library/BasicMMLSynthesizer.hpp"
#include "Library/BasicSoundMembers.hpp"

namespace {

namespace fs = std::filesystem;
using BasicSoundMembers::Kind;

// Extracts the PlaySound alternative. Any other alternative records a failure and yields a default
// PlaySound, so the comparison that follows fails instead of dereferencing null.
BasicGraphicsEvent::PlaySound playSoundOf(const BasicGraphicsEvent& event)
{
    const auto* play = std::get_if<BasicGraphicsEvent::PlaySound>(&event.value);
    EXPECT_NE(play, nullptr);
    return play ? *play : BasicGraphicsEvent::PlaySound{};
}

TEST(SoundMembersTests, FileMembersSendThePathUnchanged)
{
    struct Case {
        const char* member;
        Kind kind;
        BasicGraphicsEvent::PlaySound expected;
    };
    // Each expected PlaySound is {name, path, wait}. Play and PlayAndWait send an empty name and
    // differ only in wait, while Pause and Stop send their action as the name; "PLAYANDWAIT" and
    // "pause" show that lookup ignores case.
    const Case cases[] = {
        {"Play", Kind::play, {"", "tune.wav", false}},
        {"PLAYANDWAIT", Kind::playAndWait, {"", "tune.wav", true}},
        {"pause", Kind::pause, {"Pause", "tune.wav", false}},
        {"Stop", Kind::stop, {"Stop", "tune.wav", false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        const auto member = BasicSoundMembers::memberNamed(c.member);
        ASSERT_TRUE(member.has_value());
        EXPECT_EQ(member->kind, c.kind);
        EXPECT_EQ(playSoundOf(BasicSoundMembers::fileEvent(member->kind, "tune.wav")), c.expected);
    }
    // Not resolved, not checked: an empty or missing path is the window's concern.
    EXPECT_EQ(playSoundOf(BasicSoundMembers::fileEvent(Kind::play, "")),
              (BasicGraphicsEvent::PlaySound{"", "", false}));
}

TEST(SoundMembersTests, SystemSoundsTakeTheirNameFromTheMember)
{
    struct Case {
        const char* member;
        const char* name;
        bool wait;
    };
    // The sent name is the member lowercased with its "AndWait" suffix dropped, and the suffix
    // alone sets wait; the path is nullopt, unlike for file members.
    const Case cases[] = {
        {"PlayBellRing", "playbellring", false},       {"PlayChime", "playchime", false},
        {"PlayChimes", "playchimes", false},           {"PlayClick", "playclick", false},
        {"PlayBellRingAndWait", "playbellring", true}, {"PlayChimeAndWait", "playchime", true},
        {"PlayChimesAndWait", "playchimes", true},     {"playclickandwait", "playclick", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        const auto member = BasicSoundMembers::memberNamed(c.member);
        ASSERT_TRUE(member.has_value());
        EXPECT_EQ(member->kind, Kind::systemSound);
        EXPECT_EQ(playSoundOf(BasicSoundMembers::systemSound(*member)),
                  (BasicGraphicsEvent::PlaySound{c.name, std::nullopt, c.wait}));
    }
    // A member needs one of the listed sound names and at most one "AndWait", so
    // "PlayMusicAndWait" and a bare "AndWait" are rejected, as is the property-like "Volume".
    for (const char* unknown : {"PlayBell", "PlayChimesAndWaitAndWait", "AndWait", "PlayMusicAndWait", "", "Volume"}) {
        EXPECT_FALSE(BasicSoundMembers::memberNamed(unknown).has_value()) << unknown;
    }
}

TEST(SoundMembersTests, VolumeIsClampedAndScaled)
{
    struct Case {
        double volume;
        double sent;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // Volume is a percentage clamped to 0..100 and divided by 100, so 55 sends 0.55, 150 sends 1
    // and -20 sends 0. Infinities clamp to their ends and NaN sends 0.
    const Case cases[] = {
        {150, 1},      {-20, 0},       {55, 0.55},
        {0, 0},        {100, 1},       {12.5, 0.125},
        {infinity, 1}, {-infinity, 0}, {std::numeric_limits<double>::quiet_NaN(), 0},
        {1e308, 1},
    };
    for (const Case& c : cases) {
        const BasicGraphicsEvent event = BasicSoundMembers::setVolume(c.volume);
        const auto* volume = std::get_if<BasicGraphicsEvent::SetSoundVolume>(&event.value);
        ASSERT_NE(volume, nullptr);
        EXPECT_DOUBLE_EQ(volume->volume, c.sent) << c.volume;
    }
    EXPECT_EQ(BasicSoundMembers::memberNamed("SetVolume")->kind, Kind::setVolume);
}

class SoundMusicTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the trailing XXXXXX in place, so after the call the pattern string
        // names the created folder; a null result means no folder was made.
        std::string pattern = (fs::path(::testing::TempDir()) / "music-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
};

TEST_F(SoundMusicTests, PlayMusicWritesTheRenderedFileAndAsksToPlayIt)
{
    // The same text is played twice to show that each call gets its own file name.
    const BasicGraphicsEvent first = BasicSoundMembers::playMusic("T150 L8 CDEC", root_);
    const BasicGraphicsEvent second = BasicSoundMembers::playMusic("T150 L8 CDEC", root_);
    const auto play = playSoundOf(first);
    EXPECT_EQ(play.name, "Music");
    EXPECT_FALSE(play.wait);
    ASSERT_TRUE(play.path.has_value());
    const fs::path file(*play.path);
    EXPECT_EQ(file.parent_path(), root_);
    // The file name is "music-" followed by an uppercase hexadecimal UUID and ".wav".
    EXPECT_TRUE(
        std::regex_match(file.filename().string(),
                         std::regex("music-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.wav")))
        << file;
    // Each call writes a file of its own; none is deleted.
    EXPECT_NE(playSoundOf(second).path, play.path);
    EXPECT_TRUE(fs::exists(*playSoundOf(second).path));

    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> written((std::istreambuf_iterator<char>(in)), {});
    // The file holds exactly the bytes that render returns for the same text, so playMusic writes
    // the rendering unchanged.
    EXPECT_EQ(written, BasicMMLSynthesizer::render("T150 L8 CDEC"));
}

TEST_F(SoundMusicTests, FaultyMusicWritesNothing)
{
    // The try/catch is used so the exact message for the unexpected 'R' can be checked.
    try {
        BasicSoundMembers::playMusic("CDR", root_);
        FAIL() << "no error";
    } catch (const BasicMMLSynthesizer::MMLError& error) {
        EXPECT_STREQ(error.what(), "Unexpected MML command 'R'.");
    }
    EXPECT_THROW(BasicSoundMembers::playMusic("", root_), BasicMMLSynthesizer::MMLError);
    // Neither faulty text, including the empty one, leaves a file, so rendering finishes before
    // anything is written.
    EXPECT_TRUE(fs::is_empty(root_));
    // A folder that cannot take the file is the platform's error.
    EXPECT_THROW(BasicSoundMembers::playMusic("C", root_ / "missing"), BasicPlatformError);
}

TEST_F(SoundMusicTests, MusicGoesToTheMusicFolderOfThePrivateFolder)
{
    // With the runtime folder overridden to root_, playMusic without a folder argument writes
    // under root_/orvanta/Orvanta-Music.
    const RuntimeFolderOverride runtimeFolder(root_.string());
    // A faulty text creates no folder at all.
    EXPECT_THROW(BasicSoundMembers::playMusic("X"), BasicMMLSynthesizer::MMLError);
    EXPECT_FALSE(fs::exists(root_ / "orvanta"));

    const auto play = playSoundOf(BasicSoundMembers::playMusic("A"));
    ASSERT_TRUE(play.path.has_value());
    EXPECT_EQ(fs::path(*play.path).parent_path(), root_ / "orvanta" / "Orvanta-Music");
    // The exact byte count ties the written file to the synthesizer's rendering of the single note
    // "A".
    EXPECT_EQ(fs::file_size(*play.path), 22094u);
}

} // namespace
