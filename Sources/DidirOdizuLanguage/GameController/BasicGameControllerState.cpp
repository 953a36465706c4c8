/*
 * Keeps each controller's latest snapshot by identifier, together with the arrival order, the
 * active controller, the source of the last event and the logical-to-physical button mappings.
 * Monitors call update and disconnect, and readers derive one-based positions by filtering
 * connectionOrder_ down to stored snapshots that are connected. A stored but disconnected
 * controller therefore keeps its arrival place but takes no index. The *Locked helpers assume
 * lock_ is already held and never lock it themselves.
 */
#include "GameController/BasicGameControllerState.hpp"

#include "Foundation/BasicUnicode.hpp"

#include <algorithm>

namespace {

constexpr std::size_t maximumMappingNameCharacters = 64;
const char* const placeholderIdentifier = "default";

} // namespace

std::vector<const BasicGameControllerSnapshot*> BasicGameControllerState::connectedSnapshotsLocked() const
{
    std::vector<const BasicGameControllerSnapshot*> connected;
    connected.reserve(connectionOrder_.size());
    for (const std::string& identifier : connectionOrder_) {
        auto found = stored_.find(identifier);
        // Snapshots with isConnected false are skipped, so the controllers after them each move up
        // one position.
        if (found != stored_.end() && found->second.isConnected) connected.push_back(&found->second);
    }
    return connected;
}

std::int64_t BasicGameControllerState::connectedPositionLocked(const std::optional<std::string>& identifier) const
{
    // 0 means no position: there is no identifier, or it is not among the connected controllers.
    if (!identifier) return 0;
    const auto connected = connectedSnapshotsLocked();
    for (std::size_t i = 0; i < connected.size(); ++i) {
        // Example: with connected order pad1, pad2, asking for pad2 gives 2.
        if (connected[i]->identifier == *identifier) return static_cast<std::int64_t>(i) + 1;
    }
    return 0;
}

BasicGameControllerSnapshot BasicGameControllerState::update(const BasicGameControllerSnapshot& snapshot)
{
    std::lock_guard guard(lock_);
    // Every snapshot with no identifier shares the single "default" slot.
    const std::string key = snapshot.identifier.empty() ? std::string(placeholderIdentifier) : snapshot.identifier;
    auto found = stored_.find(key);
    // The previous snapshot is copied before being overwritten, so the caller can diff old and new
    // with BasicGameControllerChanges::between.
    BasicGameControllerSnapshot previous =
        found != stored_.end() ? found->second : BasicGameControllerSnapshot::empty(key);
    BasicGameControllerSnapshot storedSnapshot = snapshot;
    storedSnapshot.identifier = key;
    stored_[key] = std::move(storedSnapshot);
    lastEventIdentifier_ = key;
    lastEventName_ = snapshot.name;
    // A key already present keeps its original arrival position, even after an update that marked
    // it disconnected.
    if (std::find(connectionOrder_.begin(), connectionOrder_.end(), key) == connectionOrder_.end()) {
        connectionOrder_.push_back(key);
    }
    // The first controller stored becomes active, even when its snapshot is not connected. The
    // same happens after disconnect has left no active controller.
    if (!activeIdentifier_) activeIdentifier_ = key;
    return previous;
}

BasicGameControllerSnapshot BasicGameControllerState::disconnect(const std::string& identifier)
{
    std::lock_guard guard(lock_);
    return disconnectLocked(identifier);
}

BasicGameControllerSnapshot BasicGameControllerState::disconnectLocked(const std::string& identifier)
{
    // An unknown identifier still becomes the last event, with an empty name.
    BasicGameControllerSnapshot result = BasicGameControllerSnapshot::empty(identifier);
    auto found = stored_.find(identifier);
    if (found != stored_.end()) {
        result = std::move(found->second);
        stored_.erase(found);
    }
    lastEventIdentifier_ = identifier;
    lastEventName_ = result.name;
    // Removing the identifier from the order shifts every later controller's index down by one.
    connectionOrder_.erase(std::remove(connectionOrder_.begin(), connectionOrder_.end(), identifier),
                           connectionOrder_.end());
    // If the active controller was removed, the first connected one becomes active; if none
    // remain, the next update sets a new active controller.
    if (activeIdentifier_ == identifier) {
        const auto connected = connectedSnapshotsLocked();
        activeIdentifier_ = connected.empty() ? std::nullopt : std::optional(connected.front()->identifier);
    }
    return result;
}

BasicGameControllerSnapshot BasicGameControllerState::disconnect()
{
    std::lock_guard guard(lock_);
    // With no active controller, the empty snapshot is returned and the last-event fields are left
    // untouched.
    if (!activeIdentifier_) return BasicGameControllerSnapshot::empty(placeholderIdentifier);
    const std::string active = *activeIdentifier_;
    return disconnectLocked(active);
}

std::vector<BasicGameControllerSnapshot> BasicGameControllerState::connectedSnapshots() const
{
    std::lock_guard guard(lock_);
    std::vector<BasicGameControllerSnapshot> result;
    for (const BasicGameControllerSnapshot* snapshot : connectedSnapshotsLocked()) result.push_back(*snapshot);
    return result;
}

std::int64_t BasicGameControllerState::count() const
{
    std::lock_guard guard(lock_);
    // Every stored key is also in connectionOrder_, so this equals the size of
    // connectedSnapshotsLocked().
    return std::count_if(stored_.begin(), stored_.end(), [](const auto& entry) { return entry.second.isConnected; });
}

BasicGameControllerSnapshot BasicGameControllerState::snapshot() const
{
    std::lock_guard guard(lock_);
    // The active controller is returned even when its stored snapshot is disconnected; snapshotAt
    // with no index skips it in that case.
    if (activeIdentifier_) {
        auto found = stored_.find(*activeIdentifier_);
        if (found != stored_.end()) return found->second;
    }
    const auto connected = connectedSnapshotsLocked();
    if (!connected.empty()) return *connected.front();
    return BasicGameControllerSnapshot::empty(placeholderIdentifier);
}

BasicGameControllerSnapshot BasicGameControllerState::snapshotAt(std::optional<std::int64_t> index) const
{
    std::lock_guard guard(lock_);
    const auto connected = connectedSnapshotsLocked();
    if (!index) {
        for (const BasicGameControllerSnapshot* snapshot : connected) {
            if (activeIdentifier_ && snapshot->identifier == *activeIdentifier_) return *snapshot;
        }
        if (!connected.empty()) return *connected.front();
        return BasicGameControllerSnapshot::empty(placeholderIdentifier);
    }
    // Example: with two connected controllers, an index of 0, 3 or -1 gives the empty "default"
    // snapshot.
    if (*index >= 1 && *index <= static_cast<std::int64_t>(connected.size())) {
        return *connected[static_cast<std::size_t>(*index - 1)];
    }
    return BasicGameControllerSnapshot::empty(placeholderIdentifier);
}

bool BasicGameControllerState::isButtonDown(std::string_view buttonName, std::optional<std::int64_t> index) const
{
    // snapshotAt and buttonMapping each take the lock in turn. A logical name that has a mapping
    // is tested only by its physical name, never by the logical name itself.
    const BasicGameControllerSnapshot target = snapshotAt(index);
    const std::optional<std::string> physical = buttonMapping(buttonName);
    return physical ? target.isButtonDown(*physical) : target.isButtonDown(buttonName);
}

bool BasicGameControllerState::select(std::int64_t index)
{
    std::lock_guard guard(lock_);
    const auto connected = connectedSnapshotsLocked();
    // An out-of-range index leaves the active controller unchanged.
    if (index < 1 || index > static_cast<std::int64_t>(connected.size())) return false;
    activeIdentifier_ = connected[static_cast<std::size_t>(index - 1)]->identifier;
    return true;
}

bool BasicGameControllerState::setButtonMapping(std::string_view logical, std::string_view physical)
{
    // Validation happens before locking. Example: "  Jump " mapped to " A" is stored as "A" under
    // the key "jump", while a 65-character name is refused.
    const std::string_view trimmedLogical = BasicUnicode::trimmed(logical);
    const std::string_view trimmedPhysical = BasicUnicode::trimmed(physical);
    if (trimmedLogical.empty() || trimmedPhysical.empty()) return false;
    if (BasicUnicode::characterCount(trimmedLogical) > maximumMappingNameCharacters ||
        BasicUnicode::characterCount(trimmedPhysical) > maximumMappingNameCharacters) {
        return false;
    }
    const std::string key = BasicUnicode::lowercased(trimmedLogical);
    std::lock_guard guard(lock_);
    // A later mapping for the same logical name replaces the earlier one.
    buttonMappings_[key] = std::string(trimmedPhysical);
    return true;
}

std::optional<std::string> BasicGameControllerState::buttonMapping(std::string_view logical) const
{
    // Logical names are matched case-insensitively through the lower-cased key. The physical name
    // keeps its case, which is harmless because snapshot lookups ignore case.
    const std::string key = BasicUnicode::lowercased(logical);
    std::lock_guard guard(lock_);
    auto found = buttonMappings_.find(key);
    if (found == buttonMappings_.end()) return std::nullopt;
    return found->second;
}

std::int64_t BasicGameControllerState::activeIndex() const
{
    std::lock_guard guard(lock_);
    // If the active controller is missing or not connected, this reports 1 whenever anything is
    // connected, matching snapshotAt's fallback to the first connected controller.
    const std::int64_t position = connectedPositionLocked(activeIdentifier_);
    if (position != 0) return position;
    return connectedSnapshotsLocked().empty() ? 0 : 1;
}

std::int64_t BasicGameControllerState::lastEventControllerIndex() const
{
    std::lock_guard guard(lock_);
    // 0 once the controller of the last event is disconnected or removed, for example right after
    // disconnect.
    return connectedPositionLocked(lastEventIdentifier_);
}

std::string BasicGameControllerState::lastEventControllerName() const
{
    std::lock_guard guard(lock_);
    return lastEventName_;
}
