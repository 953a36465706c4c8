#pragma once
// The application's one audio output: sound files and in-memory sounds played through
// SDL2_mixer, each on its own mixer channel, with pause, stop, volume and a finish callback.
// Thread-safe; the finish callback runs on the mixer's thread and must only hand work on.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct Mix_Chunk;

class AudioService {
public:
    using SoundId = std::uint64_t;
    using FinishHandler = std::function<void()>;

    // Sound files larger than this are refused rather than decoded into memory.
    static constexpr std::uintmax_t maximumFileBytes = 128u * 1024u * 1024u;

    static AudioService& shared();

    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;

    // Opens the audio device on first use; false when there is none.
    bool isAvailable();
    // Plays a sound file at `volume` (0 to 1). Nothing when the file cannot be read as a sound
    // or no channel or device is free; `onFinished` is then never called.
    std::optional<SoundId> playFile(const std::string& path, float volume, FinishHandler onFinished = {});
    // Plays encoded sound data (a WAV file's bytes) kept under `cacheKey` after its first use.
    std::optional<SoundId> playData(const std::string& cacheKey, const std::vector<unsigned char>& data, float volume,
                                    FinishHandler onFinished = {});
    void pause(SoundId sound);
    void stop(SoundId sound);
    void setVolume(SoundId sound, float volume);
    bool isPlaying(SoundId sound);

private:
    AudioService() = default;
    ~AudioService();

    struct Channel {
        SoundId sound = 0;
        Mix_Chunk* chunk = nullptr;
        bool ownsChunk = false;
        FinishHandler onFinished;
    };

    bool openLocked();
    std::optional<SoundId> startLocked(Mix_Chunk* chunk, bool ownsChunk, float volume, FinishHandler onFinished);
    int channelOfLocked(SoundId sound);
    void releaseFinishedLocked();
    static void channelFinished(int channel);

    std::mutex serviceLock_; // serialises every mixer call made by this service
    bool opened_ = false;
    bool openFailed_ = false;
    SoundId nextSound_ = 1;
    std::map<std::string, Mix_Chunk*> cachedChunks_;

    // Guarded by channelLock_, which the mixer's finish callback takes; never held while
    // calling into the mixer.
    std::mutex channelLock_;
    std::vector<Channel> channels_;
    std::vector<Mix_Chunk*> finishedChunks_;
};
