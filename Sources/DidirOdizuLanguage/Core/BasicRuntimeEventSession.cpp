/*
 * Wraps four handlers given at construction and forwards send, the pause query and resume to them.
 * An empty handler makes send and resume do nothing and the pause query report false.
 */
#include "Core/BasicRuntimeEventSession.hpp"

#include <utility>

BasicRuntimeEventSession::BasicRuntimeEventSession(Dispatcher dispatcher_, ResumeHandler resumeHandler_,
                                                   IsPausedHandler isPausedHandler_, ErrorHandler errorHandler_)
    : dispatcher(std::move(dispatcher_)), resumeHandler(std::move(resumeHandler_)),
      isPausedHandler(std::move(isPausedHandler_)), errorHandler(std::move(errorHandler_))
{
}

void BasicRuntimeEventSession::send(const BasicGraphicsInputEvent& event) const
{
    if (dispatcher) dispatcher(event);
}

bool BasicRuntimeEventSession::isPausedAfterFailure() const { return isPausedHandler ? isPausedHandler() : false; }

void BasicRuntimeEventSession::resumeAfterFailure() const
{
    if (resumeHandler) resumeHandler();
}
