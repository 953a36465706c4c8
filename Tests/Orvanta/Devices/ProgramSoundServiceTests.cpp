// PowerAudio's sound service over the application's audio output (SDL_AUDIODRIVER=dummy).
#include "Devices/ProgramSoundService.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <unistd.h>

#if __has_include("Devices/AudioService.hpp")

namespace {

// A short mono 16-bit PCM WAV file of silence.
void writeWAV(const std::filesystem::path& path)
{
    // 4410 samples at 44100 Hz are 0.1 seconds; at two bytes per mono 16-bit sample the data is
    // 8820 bytes, so the RIFF size field is 36 + 8820 = 8856.
    const std::uint32_t samples = 4410, rate = 44100, dataBytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    u32(36 + dataBytes);
    out << "WAVEfmt ";
    // Format chunk: 16 bytes long, PCM format 1, one channel, the sample rate, a byte rate of rate
    // × 2, block align 2, and 16 bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out << "data";
    u32(dataBytes);
    for (std::uint32_t i = 0; i < samples; ++i) u16(0);
}

} // namespace

TEST(ProgramSoundService, PlaysASoundFileButNotAText)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "orv-sound-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string in place and returns that same buffer, giving a
    // fresh private folder.
    const std::filesystem::path folder = ::mkdtemp(pattern.data());
    writeWAV(folder / "tone.wav");
    std::ofstream(folder / "notes.txt") << "not a sound at all\n";
    int alerts = 0;
    ProgramSoundService sound([&] { ++alerts; });
    EXPECT_TRUE(sound.playFile(folder / "tone.wav"));
    EXPECT_FALSE(sound.playFile(folder / "notes.txt"));
    EXPECT_FALSE(sound.playFile(folder / "missing.wav"));
    // The alert runs the callback given to the constructor, and the count shows it has already run
    // when playAlert returns.
    sound.playAlert();
    EXPECT_EQ(alerts, 1);
    std::filesystem::remove_all(folder);
}

#endif
