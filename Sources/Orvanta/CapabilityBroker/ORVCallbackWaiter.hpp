#pragma once
// One asynchronous callback turned into a blocking call with a time-out. The first result wins;
// later ones are dropped.
#include "CapabilityBroker/ORVBrokerError.hpp"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <variant>

template <class Value> class ORVCallbackWaiter {
public:
    // False when a result, or the end of the wait, came first.
    bool complete(Value value) { return store(std::move(value)); }
    bool fail(std::exception_ptr error) { return store(std::move(error)); }

    // The value; the stored error is thrown; networkTimeout when nothing arrives in time, after
    // which the waiter takes no result any more.
    Value wait(double timeoutSeconds)
    {
        std::unique_lock lock(mutex_);
        const auto ceiling = std::chrono::duration<double>(timeoutSeconds);
        if (!arrived_.wait_for(lock, ceiling, [this] { return result_.has_value(); })) {
            const ORVBrokerError timedOut(ORVBrokerError::Case::networkTimeout);
            result_ = std::make_exception_ptr(timedOut);
            throw timedOut;
        }
        if (auto* error = std::get_if<std::exception_ptr>(&*result_)) std::rethrow_exception(*error);
        return std::get<Value>(*result_);
    }

private:
    bool store(std::variant<Value, std::exception_ptr> result)
    {
        {
            std::lock_guard lock(mutex_);
            if (result_) return false;
            result_ = std::move(result);
        }
        arrived_.notify_all();
        return true;
    }

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::optional<std::variant<Value, std::exception_ptr>> result_;
};
