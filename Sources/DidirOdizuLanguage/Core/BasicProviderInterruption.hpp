#pragma once
// Lets long work inside a provider (a regular expression that backtracks without end) notice
// that the run calling it must stop: Stop was requested or the dispatch passed its time limit.
class BasicExecutionCancellation;

class BasicProviderInterruption {
public:
    BasicProviderInterruption() = delete;

    // True when the run that is calling a provider on this thread must stop; false otherwise.
    static bool requested() noexcept;

    // Marks this thread as running a provider call for a run until the scope ends (nestable).
    class Scope {
    public:
        Scope(const BasicExecutionCancellation* cancellation, double deadlineUptime) noexcept;
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const BasicExecutionCancellation* previousCancellation_;
        double previousDeadline_;
    };
};
