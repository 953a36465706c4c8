#include "Devices/ProgramSoundService.hpp"

#if __has_include("Devices/AudioService.hpp")
#include "Devices/AudioService.hpp"
#define ORV_HAS_AUDIO_SERVICE 1
#endif

bool ProgramSoundService::playFile(const std::filesystem::path& path)
{
#ifdef ORV_HAS_AUDIO_SERVICE
    return AudioService::shared().playFile(path.string(), 1.0f).has_value();
#else
    (void)path;
    return false; // no audio output in this build
#endif
}

void ProgramSoundService::playAlert()
{
    if (alert_) alert_();
}
