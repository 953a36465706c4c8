#include "Devices/X11KeyboardService.hpp"

#include "Foundation/BasicUnicode.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

namespace {

// Lets clients take in a changed key mapping before a key event that depends on it.
constexpr auto mappingSettleTime = std::chrono::milliseconds(15);
// The spare key keeps its last symbol this long before it is emptied again.
constexpr auto mappingRestoreDelay = std::chrono::milliseconds(200);

KeySym keysymFor(char32_t codePoint)
{
    if ((codePoint >= 0x20 && codePoint <= 0x7E) || (codePoint >= 0xA0 && codePoint <= 0xFF)) return codePoint;
    if (codePoint == '\n' || codePoint == '\r') return XK_Return;
    if (codePoint == '\t') return XK_Tab;
    if (codePoint == 0x08) return XK_BackSpace;
    return 0x01000000 | codePoint;
}

} // namespace

X11KeyboardService::X11KeyboardService(const std::string& displayName)
{
    display_ = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display_) return;
    int event = 0, error = 0, major = 0, minor = 0;
    hasXTest_ = XTestQueryExtension(display_, &event, &error, &major, &minor);
}

X11KeyboardService::~X11KeyboardService()
{
    if (display_) XCloseDisplay(display_);
}

bool X11KeyboardService::isActive(Modifier modifier)
{
    std::lock_guard guard(lock_);
    if (!display_) return false;
    XkbStateRec state{};
    if (XkbGetState(display_, XkbUseCoreKbd, &state) != Success) return false;
    switch (modifier) {
    case Modifier::shift: return state.mods & ShiftMask;
    case Modifier::control: return state.mods & ControlMask;
    case Modifier::option: return state.mods & XkbKeysymToModifiers(display_, XK_Alt_L);
    case Modifier::capsLock: return state.locked_mods & LockMask;
    case Modifier::numericPad: return state.locked_mods & XkbKeysymToModifiers(display_, XK_Num_Lock);
    }
    return false;
}

bool X11KeyboardService::mayPostEvents()
{
    std::lock_guard guard(lock_);
    return display_ && hasXTest_;
}

int X11KeyboardService::spareKeycode()
{
    int minimum = 0, maximum = 0, perKeycode = 0;
    XDisplayKeycodes(display_, &minimum, &maximum);
    KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(minimum), maximum - minimum + 1, &perKeycode);
    if (!map) return 0;
    int spare = 0;
    // From the top: the highest key codes are the ones no real key uses.
    for (int keycode = maximum; keycode >= minimum && !spare; --keycode) {
        bool empty = true;
        for (int i = 0; i < perKeycode && empty; ++i)
            if (map[(keycode - minimum) * perKeycode + i] != NoSymbol) empty = false;
        if (empty) spare = keycode;
    }
    XFree(map);
    return spare;
}

bool X11KeyboardService::typeCodePoint(char32_t codePoint, unsigned char keycode, bool& remapped)
{
    const KeySym symbol = keysymFor(codePoint);
    // A key that gives the character unshifted is typed as it is, without touching the mapping.
    const KeyCode existing = XKeysymToKeycode(display_, symbol);
    if (existing && XkbKeycodeToKeysym(display_, existing, 0, 0) == symbol) {
        const bool pressed = XTestFakeKeyEvent(display_, existing, True, CurrentTime);
        const bool released = XTestFakeKeyEvent(display_, existing, False, CurrentTime);
        XSync(display_, False);
        return pressed && released;
    }
    remapped = true;
    KeySym symbols[2] = {symbol, symbol};
    XChangeKeyboardMapping(display_, keycode, 2, symbols, 1);
    XSync(display_, False);
    std::this_thread::sleep_for(mappingSettleTime);
    const bool pressed = XTestFakeKeyEvent(display_, keycode, True, CurrentTime);
    const bool released = XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(mappingSettleTime);
    return pressed && released;
}

bool X11KeyboardService::typeText(const std::string& utf8)
{
    std::lock_guard guard(lock_);
    if (!display_ || !hasXTest_) return false;
    const int keycode = spareKeycode();
    if (!keycode) return false;
    bool whole = true;
    bool remapped = false;
    for (const char32_t codePoint : BasicUnicode::toUTF32(utf8))
        whole = typeCodePoint(codePoint, static_cast<unsigned char>(keycode), remapped) && whole;
    if (!remapped) return whole;
    std::this_thread::sleep_for(mappingRestoreDelay);
    KeySym none = NoSymbol;
    XChangeKeyboardMapping(display_, keycode, 1, &none, 1);
    XSync(display_, False);
    return whole;
}
