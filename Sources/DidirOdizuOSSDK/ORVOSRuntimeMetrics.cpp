/*
 * Keeps one process-wide record of capability requests behind a mutex. record cuts the capability
 * and operation names to a bounded number of user-perceived characters before taking the lock. It
 * then updates the counts, the last-request fields and the durations together. snapshot copies all
 * fields under the same lock, so a reader never sees a half-finished update.
 */
#include "ORVOSRuntimeMetrics.hpp"

#include <cmath>

#include "Foundation/BasicUnicode.hpp"

// Steps forward one grapheme at a time until it has taken count characters or reached the end. A
// count of zero gives an empty string. An "e" followed by a combining accent counts as one
// character, so a prefix of 1 keeps both code points.
std::string ORVOSCharacterPrefix(std::string_view text, std::size_t count)
{
    BasicUnicode::GraphemeCursor cursor(text);
    std::size_t offset = 0;
    for (std::size_t taken = 0; taken < count && offset < text.size(); ++taken) offset = cursor.characterEnd(offset);
    return std::string(text.substr(0, offset));
}

ORVOSRuntimeMetrics& ORVOSRuntimeMetrics::shared()
{
    // Allocated once and never deleted, so the instance stays usable even from code that runs
    // while static objects are being destroyed.
    static ORVOSRuntimeMetrics* const instance = new ORVOSRuntimeMetrics(); // lives until the process ends
    return *instance;
}

void ORVOSRuntimeMetrics::record(std::string_view capability, std::string_view operation, ORVOSRuntimeOutcome outcome,
                                 ORVOSTimePoint startedAt)
{
    // Truncation happens before the lock is taken, so the grapheme scan does not lengthen the time
    // the lock is held.
    std::string rememberedCapability = ORVOSCharacterPrefix(capability, maximumRememberedCharacters);
    std::string rememberedOperation = ORVOSCharacterPrefix(operation, maximumRememberedCharacters);
    std::lock_guard guard(lock_);
    ++fields_.attempts;
    if (outcome == ORVOSRuntimeOutcome::failed)
        ++fields_.failures;
    else
        ++fields_.successes;
    fields_.lastCapability = std::move(rememberedCapability);
    fields_.lastOperation = std::move(rememberedOperation);
    // The outcome is stored as one of two fixed strings, "failed" or "succeeded".
    fields_.lastOutcome = outcome == ORVOSRuntimeOutcome::failed ? "failed" : "succeeded";
    fields_.lastOperationAt = ORVOSTimePoint::now();
    // Converts the gap between the two time points from seconds to milliseconds. For example, a
    // start 0.25 s ago gives 250.
    double duration = (ORVOSTimePoint::now().secondsSinceReferenceDate - startedAt.secondsSinceReferenceDate) * 1000;
    // The negated comparison catches both a negative duration, from a start time in the future,
    // and NaN. Both are stored as zero, so the total never goes down.
    if (!(duration >= 0)) duration = 0;
    fields_.lastDurationMilliseconds = duration;
    fields_.totalDurationMilliseconds += duration;
}

ORVOSRuntimeMetricsSnapshot ORVOSRuntimeMetrics::snapshot() const
{
    std::lock_guard guard(lock_);
    return fields_;
}
