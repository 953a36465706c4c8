#pragma once
// The Sound members of the built-in library. They never play anything themselves: each
// gives the one graphics event that asks the window to play, pause, stop or set the volume.
// The dispatcher reads the arguments (texts with stringArgument, the volume with
// argumentNumber), calls the function of the member and sends the event it returns; every
// member returns null to the program.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Core/BasicGraphicsEvent.hpp"

namespace BasicSoundMembers {

enum class Kind {
    play, // Sound.Play(path)
    playAndWait, // Sound.PlayAndWait(path)
    pause, // Sound.Pause(path)
    stop, // Sound.Stop(path)
    setVolume, // Sound.SetVolume(volume)
    playMusic, // Sound.PlayMusic(mml)
    systemSound, // Sound.PlayBellRing, …, Sound.PlayClickAndWait: no arguments read
};

struct Member {
    Kind kind;
    // The event's name for a system sound ("playchimes"); empty otherwise.
    std::string systemSoundName;
    // Whether a system sound waits ("…AndWait").
    bool wait = false;
};

// The member called `name` (the part after "Sound.", in any case), or nothing when Sound
// has no such member.
std::optional<Member> memberNamed(std::string_view name);

// Play, PlayAndWait, Pause and Stop: the path is the argument's text form, unchanged.
BasicGraphicsEvent fileEvent(Kind kind, std::string path);

// SetVolume: 0 silent to 100 loudest, clamped, sent as 0…1. NaN counts as 0.
BasicGraphicsEvent setVolume(double volume);

// The system sounds; arguments are ignored.
BasicGraphicsEvent systemSound(const Member& member);

// PlayMusic: renders the MML text, writes "music-<UUID>.wav" into the folder "Orvanta-Music"
// of the user's private temporary folder and returns the event that plays it.
// Throws BasicMMLSynthesizer::MMLError (nothing written) or BasicPlatformError.
BasicGraphicsEvent playMusic(std::string_view mml);
// The same, writing into `folder` (which must exist).
BasicGraphicsEvent playMusic(std::string_view mml, const std::filesystem::path& folder);

// The file name of a new piece of rendered music: "music-" + a random UUID + ".wav".
std::string newMusicFileName();

} // namespace BasicSoundMembers
