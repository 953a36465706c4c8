/*
 * Feeds raw chunks through the stream decoder, turns each completed gamepad input message into a
 * report and then a snapshot, and compares successive report sequence numbers to count missed and
 * reordered reports. Messages of other types are dropped without error.
 */
#include "GameController/GIP/BasicGIPControllerAdapter.hpp"

#include "GameController/GIP/BasicGIPGamepadReport.hpp"

#include <algorithm>

namespace {

constexpr std::int64_t minimumBufferedBytes = 64;

} // namespace

BasicGIPControllerAdapter::BasicGIPControllerAdapter(std::string identifier, std::string name,
                                                     std::int64_t maximumBufferedBytes)
    : identifier_(std::move(identifier)), name_(std::move(name)),
      decoder_(std::max(maximumBufferedBytes, minimumBufferedBytes))
{
}

void BasicGIPControllerAdapter::reset()
{
    decoder_.reset();
    lastSequence_.reset();
    detectedSequenceGaps_ = 0;
    detectedOutOfOrderReports_ = 0;
}

// Sequence numbers run 1 … 255 and then 1 again; the distance is the number of values missed.
void BasicGIPControllerAdapter::countSequence(std::uint8_t sequence)
{
    const std::optional<std::uint8_t> last = lastSequence_;
    lastSequence_ = sequence;
    if (!last) return;
    const int s = sequence;
    const int previous = *last;
    int distance = 0;
    if (previous == 255) {
        // After 255 the next expected value is 1; a 0 is given distance 254 and so counts as
        // reordered.
        distance = s == 1 ? 0 : (s == 0 ? 254 : s - 1);
        if (s == 1) return;
    } else {
        if (s == previous + 1) return;
        // Wrapping skips 0: from 250 to 2 the missed values are 251 to 255 and 1, so 254 - 250 + 2
        // = 6.
        distance = s > previous ? s - previous - 1 : 254 - previous + s;
    }
    // Jumps of up to 127 count as losses; larger ones, such as 10 followed by 9 (distance 253),
    // count as one report out of order.
    if (distance >= 1 && distance <= 127) {
        detectedSequenceGaps_ += distance;
    } else {
        ++detectedOutOfOrderReports_;
    }
}

std::vector<BasicGameControllerSnapshot> BasicGIPControllerAdapter::append(const BasicGIPBytes& chunk)
{
    std::vector<BasicGameControllerSnapshot> snapshots;
    for (const BasicGIPBytes& message : decoder_.append(chunk)) {
        if (message.empty() || message[0] != 0x20) continue;
        // If decode throws, the snapshots gathered so far in this call are lost with the
        // exception, and the decoder has already consumed these frames.
        const BasicGIPGamepadReport report = BasicGIPGamepadReport::decode(message);
        countSequence(report.sequence);
        snapshots.push_back(report.controllerSnapshot(name_, identifier_));
    }
    return snapshots;
}
