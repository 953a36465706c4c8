#pragma once
// The controller store shared by the controller monitors (writers) and the interpreter's
// GameController namespace (reader). Every operation holds the store's lock for its whole body.
// Program-visible indices are one-based and count only connected controllers, in arrival order.
#include "GameController/BasicGameControllerSnapshot.hpp"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class BasicGameControllerState {
public:
    BasicGameControllerState() = default;
    BasicGameControllerState(const BasicGameControllerState&) = delete;
    BasicGameControllerState& operator=(const BasicGameControllerState&) = delete;

    // Stores the snapshot (an empty identifier becomes "default") and returns the one it replaced
    // (the empty snapshot for that key when there was none). The first arrival becomes active.
    BasicGameControllerSnapshot update(const BasicGameControllerSnapshot& snapshot);
    // Removes the controller and returns it as stored (the empty snapshot when unknown).
    BasicGameControllerSnapshot disconnect(const std::string& identifier);
    // Removes the active controller; the empty snapshot for "default" when none is active.
    BasicGameControllerSnapshot disconnect();

    std::vector<BasicGameControllerSnapshot> connectedSnapshots() const;
    std::int64_t count() const;
    // The active controller's snapshot, else the first connected one, else the empty "default".
    BasicGameControllerSnapshot snapshot() const;
    // No index: the active connected controller, else the first connected one, else the empty
    // "default". Index n: the n-th connected controller, else the empty "default".
    BasicGameControllerSnapshot snapshotAt(std::optional<std::int64_t> index) const;
    // Logical names go through the button mappings.
    bool isButtonDown(std::string_view buttonName, std::optional<std::int64_t> index) const;
    bool select(std::int64_t index);
    // Names are trimmed; empty or longer than 64 characters is refused (false).
    bool setButtonMapping(std::string_view logical, std::string_view physical);
    std::optional<std::string> buttonMapping(std::string_view logical) const;
    std::int64_t activeIndex() const;
    std::int64_t lastEventControllerIndex() const;
    std::string lastEventControllerName() const;

private:
    BasicGameControllerSnapshot disconnectLocked(const std::string& identifier);
    std::vector<const BasicGameControllerSnapshot*> connectedSnapshotsLocked() const;
    std::int64_t connectedPositionLocked(const std::optional<std::string>& identifier) const;

    mutable std::mutex lock_;
    std::map<std::string, BasicGameControllerSnapshot> stored_;
    std::vector<std::string> connectionOrder_;
    std::optional<std::string> activeIdentifier_;
    std::optional<std::string> lastEventIdentifier_;
    std::string lastEventName_;
    std::map<std::string, std::string> buttonMappings_;
};
