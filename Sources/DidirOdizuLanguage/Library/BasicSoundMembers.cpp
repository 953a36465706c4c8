/*
 * Maps a Sound member name to a Kind, then builds the single graphics event for that call. The
 * dispatcher must call memberNamed first to learn which builder applies. PlayMusic renders MML to
 * WAV bytes. It writes them under a fresh random file name and returns an event naming that file,
 * so the window can play it later.
 */
#include "Library/BasicSoundMembers.hpp"

#include <algorithm>
#include <cmath>

#include "Foundation/BasicTemporaryFolder.hpp"
#include "Foundation/BasicUUID.hpp"
#include "Library/BasicMMLSynthesizer.hpp"

namespace BasicSoundMembers {

namespace {

// Only A–Z are changed. Other bytes, including UTF-8 sequences, pass through as they are, so a
// non-ASCII name never matches any member.
std::string asciiLowercased(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

void removeAll(std::string& text, std::string_view part)
{
    // The search resumes at the erase point, so repeated suffixes are all removed. Example:
    // "playchimeandwaitandwait" loses one "andwait" at byte 9, then another at byte 9, leaving
    // "playchime".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
        text.erase(at, part.size());
    }
}

} // namespace

std::optional<Member> memberNamed(std::string_view name)
{
    const std::string lower = asciiLowercased(name);
    if (lower == "play") return Member{Kind::play, {}, false};
    if (lower == "playandwait") return Member{Kind::playAndWait, {}, true};
    if (lower == "pause") return Member{Kind::pause, {}, false};
    if (lower == "stop") return Member{Kind::stop, {}, false};
    if (lower == "setvolume") return Member{Kind::setVolume, {}, false};
    if (lower == "playmusic") return Member{Kind::playMusic, {}, false};

    static constexpr std::string_view systemSounds[] = {"playbellring", "playchime", "playchimes", "playclick"};
    const bool wait = lower.ends_with("andwait");
    std::string soundName = lower;
    removeAll(soundName, "andwait");
    if (std::find(std::begin(systemSounds), std::end(systemSounds), soundName) == std::end(systemSounds)) {
        return std::nullopt;
    }
    // Only the plain name and the name followed by one "AndWait" are members.
    if (lower != soundName && lower != soundName + "andwait") return std::nullopt;
    return Member{Kind::systemSound, soundName, wait};
}

BasicGraphicsEvent fileEvent(Kind kind, std::string path)
{
    switch (kind) {
    case Kind::playAndWait: return BasicGraphicsEvent::playSound("", std::move(path), true);
    case Kind::pause: return BasicGraphicsEvent::playSound("Pause", std::move(path), false);
    case Kind::stop: return BasicGraphicsEvent::playSound("Stop", std::move(path), false);
    default: return BasicGraphicsEvent::playSound("", std::move(path), false);
    }
}

BasicGraphicsEvent setVolume(double volume)
{
    // std::clamp would pass NaN through unchanged, so NaN is set to 0 first. Example: 150 becomes
    // 1.0, and 40 becomes 0.4.
    if (std::isnan(volume)) volume = 0;
    return BasicGraphicsEvent::setSoundVolume(std::clamp(volume, 0.0, 100.0) / 100.0);
}

BasicGraphicsEvent systemSound(const Member& member)
{
    return BasicGraphicsEvent::playSound(member.systemSoundName, std::nullopt, member.wait);
}

std::string newMusicFileName() { return "music-" + BasicUUID::randomText() + ".wav"; }

namespace {

BasicGraphicsEvent writeMusic(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& folder)
{
    // The file is written before the event is returned. The window is therefore never sent a path
    // that has not been written yet.
    const std::filesystem::path file = folder / newMusicFileName();
    BasicTemporaryFolder::writeNewFile(file, bytes);
    return BasicGraphicsEvent::playSound("Music", file.string(), false);
}

} // namespace

BasicGraphicsEvent playMusic(std::string_view mml, const std::filesystem::path& folder)
{
    // Rendering runs as the argument is evaluated, before any write to `folder`.
    return writeMusic(BasicMMLSynthesizer::render(mml), folder);
}

BasicGraphicsEvent playMusic(std::string_view mml)
{
    // Render first: a faulty text writes nothing and creates no folder.
    const std::vector<std::uint8_t> bytes = BasicMMLSynthesizer::render(mml);
    return writeMusic(bytes, BasicTemporaryFolder::subfolder("Orvanta-Music"));
}

} // namespace BasicSoundMembers
