#pragma once
// A provider whose members may wait for the outside world (a device, a server) for a bounded
// time. Time spent in those members is not counted against the dispatch time limit.
#include "Core/BasicLibraryRuntimeProvider.hpp"

#include <optional>
#include <string>
#include <vector>

class BasicLibraryRuntimeBoundedExternalWaitProvider : public BasicLibraryRuntimeProvider {
public:
    virtual bool isBoundedExternalWaitMethod(const std::string& member) const;

    // Calls `provider`. When it is a bounded-wait provider and `member` is one of its waiting
    // members, the seconds spent in the call (never negative, measured on the uptime clock) are
    // added to `excludedWaitSeconds`, whether the call returns or throws.
    static std::optional<BasicRuntimeValue> invokeMeasuringWait(BasicLibraryRuntimeProvider& provider,
                                                                const std::string& member,
                                                                const std::vector<BasicRuntimeValue>& arguments,
                                                                double& excludedWaitSeconds);
};
