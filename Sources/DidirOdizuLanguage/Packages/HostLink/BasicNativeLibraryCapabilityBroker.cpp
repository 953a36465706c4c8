/*
 * Answers the capability requests of one library session. `requestCapability` checks each request
 * on the caller's thread: the id length, payload size, handler, bound namespace, declared
 * capability and queue room. It refuses a failing request by calling `reply` at once, and queues
 * an accepted one as a Job. A single worker, started only when there is a handler, takes jobs in
 * arrival order, runs the handler without holding the lock, caps the response size and replies.
 * The destructor sets `stopping_`, the worker answers whatever is still queued with a failure,
 * then exits and is joined.
 */
#include "Packages/HostLink/BasicNativeLibraryCapabilityBroker.hpp"

#include <cstdio>
#include <exception>

#include <pthread.h>

#include "Foundation/BasicUnicode.hpp"

namespace {

// stderr lines under the consent category; payloads are never written.
void log(const std::string& line) { std::fprintf(stderr, "io.orvanta.orvanta OSSDKConsent: %s\n", line.c_str()); }

// A reply carrying only an error, as Reply requires one of its two fields.
BasicNativeLibraryCapabilityBroker::Reply failure(std::string text) { return {std::nullopt, std::move(text)}; }

} // namespace

BasicNativeLibraryCapabilityBroker::BasicNativeLibraryCapabilityBroker(BasicNativeLibraryCapabilityHandler handler)
    : handler_(std::move(handler))
{
    // With no handler there is no worker, and `requestCapability` refuses every request before
    // queuing it, so nothing waits unanswered.
    if (handler_)
        worker_ = std::thread([this] {
            // The kernel keeps 15 bytes of a thread name; logs carry the whole label.
            pthread_setname_np(pthread_self(), std::string(queueLabel).substr(19, 15).c_str());
            work();
        });
}

// The flag is set and notified under the lock so the worker cannot miss it between its check and
// its wait.
BasicNativeLibraryCapabilityBroker::~BasicNativeLibraryCapabilityBroker()
{
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
        changed_.notify_all();
    }
    if (worker_.joinable()) worker_.join();
}

// Capabilities are stored lowercased so the lookup in `requestCapability` ignores case: a declared
// "Camera" admits a request for "CAMERA". A later call replaces the earlier identity.
void BasicNativeLibraryCapabilityBroker::bindIdentity(const std::string& namespaceName,
                                                      const std::set<std::string>& declaredCapabilities)
{
    std::lock_guard guard(lock_);
    namespace_ = namespaceName;
    declared_.clear();
    for (const auto& capability : declaredCapabilities) declared_.insert(BasicUnicode::lowercased(capability));
}

// The checks that need no shared state come first, with no lock taken. An empty id or one of 65
// bytes or more is refused, while a payload of exactly 1048576 bytes passes. Every refusal unlocks
// before calling `reply`, so a reply block that calls back into the broker does not deadlock on
// `lock_`.
void BasicNativeLibraryCapabilityBroker::requestCapability(const std::string& requestID,
                                                           const std::string& namespaceName,
                                                           const std::string& capability, const std::string& operation,
                                                           std::string payload, ReplyBlock reply)
{
    if (requestID.empty() || requestID.size() > maximumRequestIDBytes)
        return reply(failure("The OS capability request has an invalid request identifier."));
    if (payload.size() > maximumPayloadBytes)
        return reply(failure("The OS capability request exceeded the 1 MB payload limit."));
    if (!handler_) return reply(failure("The ORV application has no active OS capability consent handler."));
    std::unique_lock guard(lock_);
    if (!namespace_ || !BasicUnicode::equalsIgnoringCase(*namespace_, namespaceName)) {
        guard.unlock();
        return reply(failure(
            "[ORVOS:invalid-payload] The requesting library namespace does not match the library of this connection."));
    }
    if (!declared_.contains(BasicUnicode::lowercased(capability))) {
        guard.unlock();
        return reply(failure("[ORVOS:capability-not-declared] The extension did not declare the '" + capability +
                             "' capability in its manifest."));
    }
    // Requests arriving once stopping has begun are refused here rather than queued.
    if (stopping_ || queue_.size() >= maximumQueuedRequests) {
        guard.unlock();
        return reply(failure("The OS capability request could not be queued: too many requests are waiting."));
    }
    // The handler is told the bound identity, not the peer's spelling.
    queue_.push_back({requestID, *namespace_, capability, operation, std::move(payload), std::move(reply)});
    changed_.notify_all();
}

// Returns only when the queue is empty and the broker is stopping. `ending` is read under the same
// lock as the job, so every job still queued at stop gets the session-ended failure.
void BasicNativeLibraryCapabilityBroker::work()
{
    for (;;) {
        Job job;
        bool ending = false;
        {
            std::unique_lock guard(lock_);
            changed_.wait(guard, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            ending = stopping_;
        }
        if (ending) {
            // The session is ending: what still waits is answered without asking anyone.
            job.reply(failure("The native library session has ended."));
            continue;
        }
        handle(job);
    }
}

// Only the id, namespace, capability and operation are logged; the payload and response are not.
// An exception from the handler becomes the refusal text, and a response of exactly 8388608 bytes
// is still sent.
void BasicNativeLibraryCapabilityBroker::handle(Job& job)
{
    log("Orvanta received OS capability request id=" + job.requestID + " namespace=" + job.namespaceName +
        " capability=" + job.capability + " operation=" + job.operation);
    std::string response;
    try {
        response = handler_(job.requestID, job.namespaceName, job.capability, job.operation, job.payload);
    } catch (const std::exception& error) {
        log("Orvanta capability request failed id=" + job.requestID + ": " + error.what());
        return job.reply(failure(error.what()));
    } catch (...) {
        log("Orvanta capability request failed id=" + job.requestID + ": an unknown error");
        return job.reply(failure("The OS capability request failed."));
    }
    if (response.size() > maximumResponseBytes) {
        log("Orvanta rejected oversized capability response id=" + job.requestID);
        return job.reply(failure("The OS capability response exceeded the 8 MB response-envelope limit."));
    }
    log("Orvanta replying to OS capability request id=" + job.requestID);
    job.reply({std::move(response), std::nullopt});
}
