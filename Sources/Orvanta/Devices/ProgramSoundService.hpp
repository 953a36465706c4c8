#pragma once
// The sound service of programs (PowerAudio) over the application's one audio output, so a
// program's sounds and the window's sounds share the mixer. The alert sound is the
// application's to choose.
#include "ExtensionProviders/BasicPlatformServices.hpp"

#include <functional>

class ProgramSoundService : public BasicSoundService {
public:
    explicit ProgramSoundService(std::function<void()> alert = {}) : alert_(std::move(alert)) {}

    // Starts the file at full volume; false when it is not a sound or no output is free.
    bool playFile(const std::filesystem::path& path) override;
    void playAlert() override;

private:
    std::function<void()> alert_;
};
