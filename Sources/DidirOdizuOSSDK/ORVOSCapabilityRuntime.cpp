/*
 * Routes every capability request through the handler bound on the current thread, checking it and
 * counting it on the way. A binding puts a shared box into one of two thread-local slots and puts
 * back the slot's former box when it ends, so bindings nest. request looks up the box and runs
 * perform on the caller's thread. requestAsync looks up the box on the caller's thread and runs
 * perform on a worker, which sees the same box. Either way a failure leaves as an
 * ORVOSCapabilityError, and each outcome is recorded in the shared metrics.
 */
#include "ORVOSCapabilityRuntime.hpp"

#include "Capabilities/ORVOSCapabilityText.hpp"
#include "ORVOSCapabilityCatalog.hpp"
#include "ORVOSCapabilityError.hpp"
#include "ORVOSRuntimeMetrics.hpp"
#include "ORVOSWorkQueue.hpp"

struct ORVOSHandlerBox {
    ORVOSRequestHandler handler;
    std::set<std::string> declaredCapabilities; // normalised
};

namespace {

// Each slot is per thread, so a binding made on one thread is invisible to requests made on
// another unless a worker copies it in.
thread_local std::shared_ptr<const ORVOSHandlerBox> threadSlot;
thread_local std::shared_ptr<const ORVOSHandlerBox> taskSlot;

// The task slot wins when both are set, so an asynchronous binding shadows a synchronous one on
// the same thread.
std::shared_ptr<const ORVOSHandlerBox> activeBox() { return taskSlot ? taskSlot : threadSlot; }

std::shared_ptr<const ORVOSHandlerBox> requireActiveBox()
{
    auto box = activeBox();
    if (!box) throw ORVOSCapabilityError::noActiveHostContext();
    return box;
}

// Steps after the binding was found: normalise, time, authorise, limit, call, count.
ORVOSBytes perform(const ORVOSHandlerBox& box, std::string_view capabilityText, std::string_view operationText,
                   const ORVOSBytes& payload)
{
    const std::string capability = ORVOSCapabilityText::normalized(capabilityText);
    const std::string operation = ORVOSCapabilityText::normalized(operationText);
    // Taken before authorisation, so failed calls are timed too.
    const ORVOSTimePoint startedAt = ORVOSTimePoint::now();
    ORVOSBytes reply;
    try {
        // Authorisation runs before the size check, so an undeclared capability with an oversized
        // payload reports the authorisation error.
        ORVOSCapabilityCatalog::authorize(box.declaredCapabilities, capability, operation);
        // Only sizes above 1048576 bytes fail; a payload of exactly 1048576 bytes passes.
        if (payload.size() > ORVOSCapabilityRuntime::payloadLimit)
            throw ORVOSCapabilityError::remoteFailure(ORVOSCapabilityErrorCode::payloadTooLarge,
                                                      "The capability request exceeds the 1 MiB SDK payload limit.");
        if (!box.handler) throw ORVOSCapabilityError::hostFailure("No request handler is bound for this call.");
        reply = box.handler(capability, operation, payload);
    } catch (...) {
        // Whatever was thrown, by the checks or by the handler, is turned into an
        // ORVOSCapabilityError before being counted and rethrown, so callers see no other
        // exception type.
        ORVOSCapabilityError error = ORVOSNormalizeHostError(std::current_exception());
        ORVOSRuntimeMetrics::shared().record(capability, operation, ORVOSRuntimeOutcome::failed, startedAt);
        throw error;
    }
    ORVOSRuntimeMetrics::shared().record(capability, operation, ORVOSRuntimeOutcome::succeeded, startedAt);
    return reply;
}

} // namespace

ORVOSRequestHandlerBinding::ORVOSRequestHandlerBinding(ORVOSRequestHandler handler,
                                                       const std::set<std::string>& declaredCapabilities, Slot slot)
    : slot_(slot)
{
    auto box = std::make_shared<ORVOSHandlerBox>();
    box->handler = std::move(handler);
    for (const auto& capability : declaredCapabilities)
        box->declaredCapabilities.insert(ORVOSCapabilityText::normalized(capability));
    // The slot's former box is kept and put back by the destructor, so nested bindings must end in
    // reverse order on the thread that made them.
    auto& target = slot_ == Slot::thread ? threadSlot : taskSlot;
    previous_ = std::move(target);
    target = std::move(box);
}

ORVOSRequestHandlerBinding::~ORVOSRequestHandlerBinding()
{
    auto& target = slot_ == Slot::thread ? threadSlot : taskSlot;
    target = std::move(previous_);
}

std::optional<std::set<std::string>> ORVOSCapabilityRuntime::activeDeclaredCapabilities()
{
    const auto box = activeBox();
    if (!box) return std::nullopt;
    // Returns a copy of the set, holding the normalised names rather than the ones that were
    // passed in.
    return box->declaredCapabilities;
}

ORVOSBytes ORVOSCapabilityRuntime::request(std::string_view capability, std::string_view operation,
                                           const ORVOSBytes& payload)
{
    const auto box = requireActiveBox();
    return perform(*box, capability, operation, payload);
}

std::future<ORVOSBytes> ORVOSCapabilityRuntime::requestAsync(std::string_view capability, std::string_view operation,
                                                             ORVOSBytes payload)
{
    // Unlike request, a missing binding does not throw here; the error arrives through the
    // returned future.
    auto box = activeBox();
    if (!box) {
        std::promise<ORVOSBytes> failed;
        failed.set_exception(std::make_exception_ptr(ORVOSCapabilityError::noActiveHostContext()));
        return failed.get_future();
    }
    auto promise = std::make_shared<std::promise<ORVOSBytes>>();
    auto future = promise->get_future();
    // The views are copied into strings because the caller's text may be gone before the worker
    // runs, and the shared box keeps the handler alive after the binding's scope ends.
    ORVOSWorkQueue::global().submit([box = std::move(box), capability = std::string(capability),
                                     operation = std::string(operation), payload = std::move(payload), promise]() {
        // The worker carries the caller's binding, so code the handler runs sees it too.
        const auto previous = std::exchange(taskSlot, box);
        try {
            promise->set_value(perform(*box, capability, operation, payload));
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
        // Puts back the worker's former task binding so the next job on this worker does not
        // inherit this box.
        taskSlot = previous;
    });
    return future;
}
