/*
 * Thread-local slots hold the cancellation and deadline of the run now calling a provider. Scope
 * installs a new pair and restores the previous one when it ends, so nested scopes unwind in
 * reverse order.
 */
#include "Core/BasicProviderInterruption.hpp"

#include "Core/BasicExecutionCancellation.hpp"
#include "Core/BasicRuntime.hpp"

#include <limits>

namespace {

thread_local const BasicExecutionCancellation* currentCancellation = nullptr;
thread_local double currentDeadline = std::numeric_limits<double>::infinity();

} // namespace

bool BasicProviderInterruption::requested() noexcept
{
    if (currentCancellation && currentCancellation->isCancelled()) return true;
    // An infinite deadline means no time limit, and the clock is not read.
    return currentDeadline != std::numeric_limits<double>::infinity() &&
        BasicRuntime::systemUptime() >= currentDeadline;
}

BasicProviderInterruption::Scope::Scope(const BasicExecutionCancellation* cancellation, double deadlineUptime) noexcept
    : previousCancellation_(currentCancellation), previousDeadline_(currentDeadline)
{
    currentCancellation = cancellation;
    currentDeadline = deadlineUptime;
}

BasicProviderInterruption::Scope::~Scope()
{
    currentCancellation = previousCancellation_;
    currentDeadline = previousDeadline_;
}
