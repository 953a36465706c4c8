/*
 * Measures the time spent in members that a bounded-wait provider marks as waiting, so that
 * callers can leave that time out of their limits.
 */
#include "Core/BasicLibraryRuntimeBoundedExternalWaitProvider.hpp"

#include "Foundation/BasicWaitMeter.hpp"

bool BasicLibraryRuntimeBoundedExternalWaitProvider::isBoundedExternalWaitMethod(const std::string&) const
{
    // By default no member is a waiting member, so nothing is excluded.
    return false;
}

std::optional<BasicRuntimeValue> BasicLibraryRuntimeBoundedExternalWaitProvider::invokeMeasuringWait(
    BasicLibraryRuntimeProvider& provider, const std::string& member, const std::vector<BasicRuntimeValue>& arguments,
    double& excludedWaitSeconds)
{
    auto* bounded = dynamic_cast<BasicLibraryRuntimeBoundedExternalWaitProvider*>(&provider);
    if (!bounded || !bounded->isBoundedExternalWaitMethod(member)) return provider.invoke(member, arguments);
    // The meter lasts until the call returns or throws. A provider that is not a bounded-wait
    // provider is called without measuring.
    const BasicWaitMeter meter(excludedWaitSeconds);
    return provider.invoke(member, arguments);
}
