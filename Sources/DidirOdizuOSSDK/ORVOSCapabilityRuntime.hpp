#pragma once
// The one door through which hosted code asks the application for operating-system work.
// While the host runs a provider call it binds a request handler; every request made during
// the call goes to that handler after normalisation, authorisation, the 1 MiB payload limit
// and counting, and fails only with ORVOSCapabilityError.
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "Capabilities/ORVOSWire.hpp"
#include "ORVOSExport.hpp"

// Receives the normalised capability and operation and the payload; returns the reply bytes
// or throws any error.
using ORVOSRequestHandler =
    std::function<ORVOSBytes(const std::string& capability, const std::string& operation, const ORVOSBytes& payload)>;

struct ORVOSHandlerBox;

// Binds a handler for the extent of a scope and restores the previous binding when the scope
// ends, also by an exception. Thread slot: the synchronous binding; task slot: the asynchronous
// binding, which the SDK's workers carry to the thread that runs a request.
class ORVOS_API ORVOSRequestHandlerBinding {
public:
    enum class Slot { thread, task };
    ORVOSRequestHandlerBinding(ORVOSRequestHandler handler, const std::set<std::string>& declaredCapabilities,
                               Slot slot = Slot::thread);
    ~ORVOSRequestHandlerBinding();
    ORVOSRequestHandlerBinding(const ORVOSRequestHandlerBinding&) = delete;
    ORVOSRequestHandlerBinding& operator=(const ORVOSRequestHandlerBinding&) = delete;

private:
    Slot slot_;
    std::shared_ptr<const ORVOSHandlerBox> previous_;
};

struct ORVOS_API ORVOSCapabilityRuntime {
    ORVOSCapabilityRuntime() = delete;

    // The documented key of the thread slot.
    static constexpr std::string_view threadSlotKey = "io.orvanta.didirodizu.os-sdk.request-handler";
    static constexpr std::size_t payloadLimit = 1048576;

    template <class Body>
    static decltype(auto) withRequestHandler(ORVOSRequestHandler handler,
                                             const std::set<std::string>& declaredCapabilities, Body&& body)
    {
        ORVOSRequestHandlerBinding binding(std::move(handler), declaredCapabilities);
        return std::forward<Body>(body)();
    }

    template <class Body>
    static decltype(auto) withAsyncRequestHandler(ORVOSRequestHandler handler,
                                                  const std::set<std::string>& declaredCapabilities, Body&& body)
    {
        ORVOSRequestHandlerBinding binding(std::move(handler), declaredCapabilities,
                                           ORVOSRequestHandlerBinding::Slot::task);
        return std::forward<Body>(body)();
    }

    // The declared set a request would use now; none when nothing is bound.
    static std::optional<std::set<std::string>> activeDeclaredCapabilities();

    static ORVOSBytes request(std::string_view capability, std::string_view operation, const ORVOSBytes& payload);
    // Finds the binding on the calling thread, then runs the request on an SDK worker.
    static std::future<ORVOSBytes> requestAsync(std::string_view capability, std::string_view operation,
                                                ORVOSBytes payload);
};
