/*
 * Plays sounds through SDL_mixer. The first call that needs the device opens it once and remembers
 * a failure; then each sound is loaded into a chunk and given the first idle channel slot, whose
 * id drives pause, stop, volume and isPlaying. serviceLock_ orders every mixer call, while
 * channelLock_ guards the slot table, which the mixer's finish callback also clears from its own
 * thread. Chunks owned by a finished slot are queued there and freed at the next play or stop, and
 * in-memory sounds stay cached for reuse.
 */
#include "Devices/AudioService.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {
constexpr int channelCount = 64;

// Maps 0 to 1 onto 0 to MIX_MAX_VOLUME, rounding to nearest: 0.5 gives 0.5 * 128 + 0.5 = 64.5,
// truncated to 64. NaN fails the test and becomes 0, like negatives, and values above 1 clamp to
// full volume.
int mixerVolume(float volume)
{
    if (!(volume >= 0)) volume = 0;
    return static_cast<int>(std::min(volume, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}
} // namespace

AudioService& AudioService::shared()
{
    // channelFinished reaches the service through this instance from the mixer's thread.
    static AudioService* service = new AudioService(); // lives until the process ends
    return *service;
}

AudioService::~AudioService() = default;

bool AudioService::isAvailable()
{
    std::lock_guard lock(serviceLock_);
    return openLocked();
}

bool AudioService::openLocked()
{
    // A failed open is remembered, so later calls return false without trying SDL again.
    if (opened_) return true;
    if (openFailed_) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        openFailed_ = true;
        return false;
    }
    // 44.1 kHz, 16-bit native-endian, stereo, 1024-sample buffer; on failure the audio subsystem
    // taken above is released.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        openFailed_ = true;
        return false;
    }
    Mix_AllocateChannels(channelCount);
    {
        std::lock_guard channels(channelLock_);
        // One slot per mixer channel, so a slot's index is its mixer channel number.
        channels_.assign(channelCount, Channel{});
    }
    // Registered only after the slots exist, so the callback always finds a table of the right
    // size.
    Mix_ChannelFinished(&AudioService::channelFinished);
    opened_ = true;
    return true;
}

void AudioService::channelFinished(int channel)
{
    AudioService& service = shared();
    FinishHandler handler;
    {
        std::lock_guard lock(service.channelLock_);
        if (channel < 0 || static_cast<std::size_t>(channel) >= service.channels_.size()) return;
        Channel& slot = service.channels_[static_cast<std::size_t>(channel)];
        // Sound 0 marks an idle slot: nothing was playing, or startLocked already cleared it after
        // a failed play.
        if (slot.sound == 0) return;
        if (slot.ownsChunk) service.finishedChunks_.push_back(slot.chunk); // freed outside the mixer's lock
        handler = std::move(slot.onFinished);
        slot = Channel{};
    }
    // Called after channelLock_ is released.
    if (handler) handler();
}

void AudioService::releaseFinishedLocked()
{
    std::vector<Mix_Chunk*> finished;
    {
        std::lock_guard lock(channelLock_);
        // Swapped out under channelLock_ and freed after it, keeping mixer calls out of that lock.
        finished.swap(finishedChunks_);
    }
    for (Mix_Chunk* chunk : finished) Mix_FreeChunk(chunk);
}

std::optional<AudioService::SoundId> AudioService::startLocked(Mix_Chunk* chunk, bool ownsChunk, float volume,
                                                               FinishHandler onFinished)
{
    int channel = -1;
    SoundId sound = 0;
    {
        std::lock_guard lock(channelLock_);
        // First idle slot wins; with all 64 busy the sound is refused.
        for (std::size_t i = 0; i < channels_.size(); ++i) {
            if (channels_[i].sound == 0) {
                channel = static_cast<int>(i);
                break;
            }
        }
        if (channel >= 0) {
            // Ids start at 1 and only grow, so no live sound gets the idle marker 0.
            sound = nextSound_++;
            channels_[static_cast<std::size_t>(channel)] = Channel{sound, chunk, ownsChunk, std::move(onFinished)};
        }
    }
    if (channel < 0) {
        // An owned chunk that never reached a slot is freed here, since no finish will queue it.
        if (ownsChunk) Mix_FreeChunk(chunk);
        return std::nullopt;
    }
    Mix_Volume(channel, mixerVolume(volume));
    // The volume is set first so the sound starts at its level.
    if (Mix_PlayChannel(channel, chunk, 0) < 0) {
        std::lock_guard lock(channelLock_);
        Channel& slot = channels_[static_cast<std::size_t>(channel)];
        // Cleared only if the slot still holds this sound; the finish callback may have cleared it
        // already.
        if (slot.sound == sound) {
            if (slot.ownsChunk) finishedChunks_.push_back(slot.chunk);
            slot = Channel{};
        }
        return std::nullopt;
    }
    return sound;
}

std::optional<AudioService::SoundId> AudioService::playFile(const std::string& path, float volume,
                                                            FinishHandler onFinished)
{
    std::error_code error;
    // The file is checked before taking the lock: missing, non-regular, empty or over
    // maximumFileBytes gives nothing.
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size == 0 || size > maximumFileBytes) return std::nullopt;
    std::lock_guard lock(serviceLock_);
    if (!openLocked()) return std::nullopt;
    // Frees chunks of sounds that finished since the last call.
    releaseFinishedLocked();
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) return std::nullopt;
    return startLocked(chunk, true, volume, std::move(onFinished));
}

std::optional<AudioService::SoundId> AudioService::playData(const std::string& cacheKey,
                                                            const std::vector<unsigned char>& data, float volume,
                                                            FinishHandler onFinished)
{
    std::lock_guard lock(serviceLock_);
    if (!openLocked()) return std::nullopt;
    releaseFinishedLocked();
    // operator[] adds a null entry for a new key; a chunk cached by an earlier call is reused and
    // `data` is then ignored.
    Mix_Chunk*& chunk = cachedChunks_[cacheKey];
    if (!chunk && !data.empty()) {
        SDL_RWops* stream = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
        chunk = stream ? Mix_LoadWAV_RW(stream, 1) : nullptr;
    }
    // The failed key is dropped so a later call with data can try again; empty data with nothing
    // cached ends here.
    if (!chunk) {
        cachedChunks_.erase(cacheKey);
        return std::nullopt;
    }
    // Not owned: the cache keeps the chunk when the sound finishes.
    return startLocked(chunk, false, volume, std::move(onFinished));
}

int AudioService::channelOfLocked(SoundId sound)
{
    // -1 when no slot holds the sound, that is, after it finished or was stopped.
    std::lock_guard lock(channelLock_);
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        if (channels_[i].sound == sound) return static_cast<int>(i);
    }
    return -1;
}

// A channel cannot be handed to another sound while serviceLock_ is held, so the channel found
// is still this sound's or idle.
void AudioService::pause(SoundId sound)
{
    std::lock_guard lock(serviceLock_);
    if (const int channel = channelOfLocked(sound); channel >= 0) Mix_Pause(channel);
}

void AudioService::stop(SoundId sound)
{
    std::lock_guard lock(serviceLock_);
    if (const int channel = channelOfLocked(sound); channel >= 0) Mix_HaltChannel(channel);
    // Frees whatever finished sounds have queued by now.
    releaseFinishedLocked();
}

void AudioService::setVolume(SoundId sound, float volume)
{
    std::lock_guard lock(serviceLock_);
    if (const int channel = channelOfLocked(sound); channel >= 0) Mix_Volume(channel, mixerVolume(volume));
}

bool AudioService::isPlaying(SoundId sound)
{
    std::lock_guard lock(serviceLock_);
    // A paused sound still counts as playing, since its slot is kept until it finishes.
    return channelOfLocked(sound) >= 0;
}
