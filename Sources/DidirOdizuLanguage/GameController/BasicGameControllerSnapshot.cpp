/*
 * Builds snapshots with axes forced into -1 … 1 and answers case-insensitive button and axis
 * lookups. Keys keep their original case, so the lookups scan each map linearly instead of using
 * find.
 */
#include "GameController/BasicGameControllerSnapshot.hpp"

#include "Foundation/BasicUnicode.hpp"

#include <algorithm>
#include <cmath>

namespace {

using BasicUnicode::equalsIgnoringCase;

// The scan follows std::map key order, so when keys "A" and "a" both match, "A" wins because it
// sorts first.
template <typename Value> const Value* findIgnoringCase(const std::map<std::string, Value>& table, std::string_view key)
{
    for (const auto& [name, value] : table) {
        if (equalsIgnoringCase(name, key)) return &value;
    }
    return nullptr;
}

double normalisedAxis(double value)
{
    // NaN and infinities become 0, so +infinity gives 0, not 1. std::clamp alone would pass NaN
    // through unchanged.
    if (!std::isfinite(value)) return 0;
    return std::clamp(value, -1.0, 1.0);
}

} // namespace

BasicGameControllerSnapshot::BasicGameControllerSnapshot(std::string identifier_, bool isConnected_, std::string name_,
                                                         std::map<std::string, bool> buttons_,
                                                         std::map<std::string, double> axes_)
    : identifier(std::move(identifier_)), isConnected(isConnected_), name(std::move(name_)),
      buttons(std::move(buttons_)), axes(std::move(axes_))
{
    // Example: 1.7 is stored as 1, -3 as -1, and -0.3 is kept.
    for (auto& entry : axes) entry.second = normalisedAxis(entry.second);
}

BasicGameControllerSnapshot BasicGameControllerSnapshot::empty(std::string identifier_)
{
    BasicGameControllerSnapshot snapshot;
    snapshot.identifier = std::move(identifier_);
    return snapshot;
}

bool BasicGameControllerSnapshot::isButtonDown(std::string_view buttonName) const
{
    const bool* pressed = findIgnoringCase(buttons, buttonName);
    return pressed != nullptr && *pressed;
}

double BasicGameControllerSnapshot::axis(std::string_view axisName) const
{
    const double* value = findIgnoringCase(axes, axisName);
    return value != nullptr ? *value : 0;
}
