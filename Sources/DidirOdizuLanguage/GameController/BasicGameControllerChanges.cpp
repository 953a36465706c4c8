/*
 * Diffs two snapshots of one controller into the events a program receives. The connection event
 * comes first, then button events, then axis events, with buttons and axes each in sorted name
 * order.
 */
#include "GameController/BasicGameControllerChanges.hpp"

#include <cmath>
#include <set>

namespace BasicGameControllerChanges {

std::vector<BasicGraphicsInputEvent> between(const BasicGameControllerSnapshot& previous,
                                             const BasicGameControllerSnapshot& next, bool sendConnected)
{
    std::vector<BasicGraphicsInputEvent> events;
    // An unconnected previous snapshot, such as an empty one, makes this announce the controller
    // even when sendConnected is false.
    if (sendConnected || !previous.isConnected)
        events.push_back(BasicGraphicsInputEvent::controllerConnected(next.name));

    // Uses the union of both maps' names, so a button missing from next is compared as released
    // and reported when it was down.
    std::set<std::string> buttons;
    for (const auto& entry : previous.buttons) buttons.insert(entry.first);
    for (const auto& entry : next.buttons) buttons.insert(entry.first);
    for (const auto& name : buttons) {
        const bool pressed = next.isButtonDown(name);
        if (pressed != previous.isButtonDown(name))
            events.push_back(BasicGraphicsInputEvent::controllerButtonChanged(name, pressed));
    }

    std::set<std::string> axes;
    for (const auto& entry : previous.axes) axes.insert(entry.first);
    for (const auto& entry : next.axes) axes.insert(entry.first);
    for (const auto& name : axes) {
        const double value = next.axis(name);
        // The test is strictly greater, so a move from 0.1 to 0.101 stays silent while 0.1 to
        // 0.105 is reported.
        if (std::fabs(value - previous.axis(name)) > axisThreshold)
            events.push_back(BasicGraphicsInputEvent::controllerAxisChanged(name, value));
    }
    return events;
}

} // namespace BasicGameControllerChanges
