#pragma once
// One controller's state at one moment: identity, connection, name, buttons and axes.
#include <map>
#include <string>
#include <string_view>

struct BasicGameControllerSnapshot {
    std::string identifier;
    bool isConnected = false;
    std::string name;
    std::map<std::string, bool> buttons;
    std::map<std::string, double> axes;

    BasicGameControllerSnapshot() = default;
    // Axis values are normalised: non-finite values become 0, then values are clamped to -1 … 1.
    BasicGameControllerSnapshot(std::string identifier, bool isConnected, std::string name,
                                std::map<std::string, bool> buttons, std::map<std::string, double> axes);

    // Not connected, no name, no buttons, no axes.
    static BasicGameControllerSnapshot empty(std::string identifier);

    const std::string& id() const noexcept { return identifier; }

    // Lookups ignore case; the first matching key in map order wins. False / 0 when absent.
    bool isButtonDown(std::string_view buttonName) const;
    double axis(std::string_view axisName) const;

    friend bool operator==(const BasicGameControllerSnapshot&, const BasicGameControllerSnapshot&) = default;
};
