#pragma once
// The keyboard service of the X11 desktop: modifier state from XKB, typing through the XTEST
// extension. Each character is typed on a spare key code that is mapped to its key symbol for
// the moment of the key press, so any character can be typed whatever the keyboard layout.
#include "ExtensionProviders/BasicPlatformServices.hpp"

#include <memory>
#include <mutex>
#include <string>

typedef struct _XDisplay Display;

class X11KeyboardService : public BasicKeyboardService {
public:
    // Connects to `displayName` (empty: $DISPLAY). Without a display every flag reads false
    // and posting is not allowed.
    explicit X11KeyboardService(const std::string& displayName = {});
    ~X11KeyboardService() override;
    X11KeyboardService(const X11KeyboardService&) = delete;
    X11KeyboardService& operator=(const X11KeyboardService&) = delete;

    bool isActive(Modifier modifier) override;
    bool mayPostEvents() override;
    bool typeText(const std::string& utf8) override;

private:
    bool typeCodePoint(char32_t codePoint, unsigned char keycode, bool& remapped);
    int spareKeycode();

    std::mutex lock_;
    Display* display_ = nullptr;
    bool hasXTest_ = false;
};
