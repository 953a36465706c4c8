#pragma once

#include <functional>
#include <string>

#include "Core/BasicGraphicsInputEvent.hpp"

// The handle through which the windows send input to a running program's event
// handlers and resume events after a failing handler. Any thread may use it;
// `send` never waits for the interpreter.
class BasicRuntimeEventSession {
public:
    using Dispatcher = std::function<void(const BasicGraphicsInputEvent&)>;
    using ResumeHandler = std::function<void()>;
    using IsPausedHandler = std::function<bool()>;
    using ErrorHandler = std::function<void(const std::string&)>;

    BasicRuntimeEventSession(Dispatcher dispatcher, ResumeHandler resumeHandler, IsPausedHandler isPausedHandler,
                             ErrorHandler errorHandler);

    void send(const BasicGraphicsInputEvent& event) const;
    bool isPausedAfterFailure() const;
    void resumeAfterFailure() const;

    const Dispatcher dispatcher;
    const ResumeHandler resumeHandler;
    const IsPausedHandler isPausedHandler;
    // Carried for callers; the session itself never calls it.
    const ErrorHandler errorHandler;
};
