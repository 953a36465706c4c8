#pragma once
// The sound and clipboard services the library providers use during runs, over the application's
// audio output and the desktop clipboard.
#include "ExtensionProviders/BasicPlatformServices.hpp"

class ProgramSoundService : public BasicSoundService {
public:
    bool playFile(const std::filesystem::path& path) override;
    void playAlert() override;
};

// Runtime threads reach the clipboard through the GUI thread, which owns it.
class ProgramClipboardService : public BasicClipboardService {
public:
    void clear() override;
    bool containsText() override;
    bool containsImage() override;
    bool setText(const std::string& utf8) override;
};
