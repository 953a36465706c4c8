#pragma once
// The desktop services the sound, clipboard and keyboard providers need. The language library
// sees no desktop: the application installs one implementation of each for every run; without
// one (the headless runner) the providers answer as for an unavailable service.
#include <filesystem>
#include <memory>
#include <string>

class BasicSoundService {
public:
    virtual ~BasicSoundService() = default;
    // Starts playing the sound file without waiting for it; false when it is not a sound.
    virtual bool playFile(const std::filesystem::path& path) = 0;
    // Plays the desktop's alert sound.
    virtual void playAlert() = 0;
};

class BasicClipboardService {
public:
    virtual ~BasicClipboardService() = default;
    virtual void clear() = 0;
    virtual bool containsText() = 0;
    // PNG or TIFF image data.
    virtual bool containsImage() = 0;
    // Replaces the contents with plain text; false when the clipboard did not take it.
    virtual bool setText(const std::string& utf8) = 0;
};

class BasicKeyboardService {
public:
    enum class Modifier { option, control, shift, capsLock, numericPad };

    virtual ~BasicKeyboardService() = default;
    // Whether the key is held (Caps Lock, Num Lock: whether it is on), desktop-wide.
    virtual bool isActive(Modifier modifier) = 0;
    // Whether this process may post synthetic key events.
    virtual bool mayPostEvents() = 0;
    // Types the text into the focused window; false when it could not be posted whole.
    virtual bool typeText(const std::string& utf8) = 0;
};

namespace BasicPlatformServices {

// Installs the service for every later run; a null pointer removes it.
void setSoundService(std::shared_ptr<BasicSoundService> service);
void setClipboardService(std::shared_ptr<BasicClipboardService> service);
void setKeyboardService(std::shared_ptr<BasicKeyboardService> service);

// The installed service, or null.
std::shared_ptr<BasicSoundService> soundService();
std::shared_ptr<BasicClipboardService> clipboardService();
std::shared_ptr<BasicKeyboardService> keyboardService();

} // namespace BasicPlatformServices
