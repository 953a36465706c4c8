/*
 * Declares the receive-only adapter that owns one stream decoder and the sequence bookkeeping for
 * one controller identity.
 */
#pragma once
// Receive-only: raw chunks straight to snapshots, counting lost and reordered reports.
#include "GameController/BasicGameControllerSnapshot.hpp"
#include "GameController/GIP/BasicGIPMessageStreamDecoder.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class BasicGIPControllerAdapter {
public:
    // The decoder's limit is raised to 64 when smaller.
    BasicGIPControllerAdapter(std::string identifier, std::string name, std::int64_t maximumBufferedBytes);

    // Throws BasicGIPFramingError or BasicGIPGamepadReportError.
    std::vector<BasicGameControllerSnapshot> append(const BasicGIPBytes& chunk);
    // Empties the decoder and clears the sequence history and both counters.
    void reset();

    const std::string& identifier() const noexcept { return identifier_; }
    const std::string& name() const noexcept { return name_; }
    const BasicGIPMessageStreamDecoder& decoder() const noexcept { return decoder_; }
    // Empty until the first report, and again after reset().
    const std::optional<std::uint8_t>& lastSequence() const noexcept { return lastSequence_; }
    // Total number of sequence values judged missing, summed over all gaps.
    std::int64_t detectedSequenceGaps() const noexcept { return detectedSequenceGaps_; }
    // Count of reports whose sequence jumped by more than 127, or came out of range after 255.
    std::int64_t detectedOutOfOrderReports() const noexcept { return detectedOutOfOrderReports_; }

private:
    void countSequence(std::uint8_t sequence);

    std::string identifier_;
    std::string name_;
    BasicGIPMessageStreamDecoder decoder_;
    std::optional<std::uint8_t> lastSequence_;
    std::int64_t detectedSequenceGaps_ = 0;
    std::int64_t detectedOutOfOrderReports_ = 0;
};
