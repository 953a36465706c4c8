#pragma once
// PowerKeyboard: desktop-wide modifier state and typing into the focused window, through the
// keyboard service the application installs. Without one no key is held and only empty text
// can be sent.
#include "Core/BasicLibraryRuntimeProvider.hpp"

class KeyboardCompatibilityProvider : public BasicLibraryRuntimeProvider {
public:
    std::string namespaceName() const override { return "PowerKeyboard"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    // The member names, lower-cased.
    static std::vector<std::string> memberNames();

    // Whether the named flag ("option", "control", "shift", "capsLock"; any other name: the
    // numeric keypad) is set now.
    static bool modifier(const std::string& name);
};
