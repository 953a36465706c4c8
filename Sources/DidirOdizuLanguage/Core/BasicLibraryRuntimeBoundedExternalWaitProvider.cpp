#include "Core/BasicLibraryRuntimeBoundedExternalWaitProvider.hpp"

#include <time.h>

namespace {

// Seconds the system has been awake: the clock the dispatch time limit is measured on.
double uptimeSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

class WaitMeter {
public:
    explicit WaitMeter(double& total) : total_(total), start_(uptimeSeconds()) {}
    ~WaitMeter()
    {
        const double elapsed = uptimeSeconds() - start_;
        if (elapsed > 0)
            total_ += elapsed;
    }
    WaitMeter(const WaitMeter&) = delete;
    WaitMeter& operator=(const WaitMeter&) = delete;

private:
    double& total_;
    double start_;
};

} // namespace

bool BasicLibraryRuntimeBoundedExternalWaitProvider::isBoundedExternalWaitMethod(const std::string&) const
{
    return false;
}

std::optional<BasicRuntimeValue> BasicLibraryRuntimeBoundedExternalWaitProvider::invokeMeasuringWait(
    BasicLibraryRuntimeProvider& provider, const std::string& member, const std::vector<BasicRuntimeValue>& arguments,
    double& excludedWaitSeconds)
{
    auto* bounded = dynamic_cast<BasicLibraryRuntimeBoundedExternalWaitProvider*>(&provider);
    if (!bounded || !bounded->isBoundedExternalWaitMethod(member))
        return provider.invoke(member, arguments);
    WaitMeter meter(excludedWaitSeconds);
    return provider.invoke(member, arguments);
}
