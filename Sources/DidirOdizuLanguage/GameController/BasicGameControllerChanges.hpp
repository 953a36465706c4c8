#pragma once
// The input events that tell a program how a controller changed between two snapshots, in the
// order the monitors deliver them: connected (when asked, or when it was not connected before),
// then one event per button whose state changed, then one per axis that moved by more than
// 0.002. Missing buttons count as released, missing axes as 0.
#include "Core/BasicGraphicsInputEvent.hpp"
#include "GameController/BasicGameControllerSnapshot.hpp"

#include <vector>

namespace BasicGameControllerChanges {

inline constexpr double axisThreshold = 0.002;

std::vector<BasicGraphicsInputEvent> between(const BasicGameControllerSnapshot& previous,
                                             const BasicGameControllerSnapshot& next, bool sendConnected);

} // namespace BasicGameControllerChanges
