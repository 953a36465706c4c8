#include "Devices/GIPUSBSessionWorker.hpp"

#include "GameController/GIP/BasicGIPHostSession.hpp"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

std::string formatted(const char* format, auto... values)
{
    char text[160];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

} // namespace

GIPUSBSessionWorker::GIPUSBSessionWorker(GIPUSBDeviceLayer layer, ORVGIPUSBHandle* handle,
                                         const ORVGIPUSBDeviceDescriptor& device, Logger log)
    : layer_(std::move(layer)), handle_(handle), identifier_(identifierFor(device.locationID)),
      name_(nameFor(device.vendorID, device.productID)), vendorID_(device.vendorID), productID_(device.productID),
      log_(std::move(log))
{
}

std::string GIPUSBSessionWorker::identifierFor(std::uint32_t locationID)
{
    return formatted("gip-usb-%08x", static_cast<unsigned>(locationID));
}

std::string GIPUSBSessionWorker::nameFor(std::uint16_t vendorID, std::uint16_t productID)
{
    return formatted("GIP USB Controller (%04x:%04x)", static_cast<unsigned>(vendorID),
                     static_cast<unsigned>(productID));
}

void GIPUSBSessionWorker::start(std::function<void(const BasicGameControllerSnapshot&)> onSnapshot,
                                std::function<void()> onDisconnect)
{
    std::thread([self = shared_from_this(), onSnapshot = std::move(onSnapshot),
                 onDisconnect = std::move(onDisconnect)] {
        self->run(onSnapshot);
        self->closeOnce();
        if (onDisconnect) onDisconnect();
        self->finishing_.set_value();
    }).detach();
}

bool GIPUSBSessionWorker::isFinished() const
{
    return finished_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void GIPUSBSessionWorker::waitUntilFinished() const { finished_.wait(); }

void GIPUSBSessionWorker::stop()
{
    std::lock_guard guard(lock_);
    stopped_ = true;
    if (!didClose_) layer_.abortRead(handle_);
}

bool GIPUSBSessionWorker::isStopped()
{
    std::lock_guard guard(lock_);
    return stopped_;
}

void GIPUSBSessionWorker::closeOnce()
{
    std::lock_guard guard(lock_);
    if (didClose_) return;
    didClose_ = true;
    layer_.close(handle_);
}

void GIPUSBSessionWorker::run(const std::function<void(const BasicGameControllerSnapshot&)>& onSnapshot)
{
    BasicGIPHostSession session(identifier_, name_, maximumBufferedBytes);
    std::uint8_t buffer[readCapacity];
    const auto sessionError = [&](const std::string& description) {
        log_("ORV GIP USB: session error for " + name_ + ": " + description);
    };
    while (!isStopped()) {
        size_t count = 0;
        if (layer_.read(handle_, buffer, readCapacity, &count) != ORV_IORETURN_SUCCESS) return;
        if (count == 0) continue;
        std::vector<BasicGIPHostSessionEvent> events;
        try {
            events = session.append(BasicGIPBytes(buffer, buffer + std::min(count, readCapacity)));
        } catch (const std::exception& error) {
            sessionError(error.what());
            return;
        }
        for (const auto& event : events) {
            switch (event.kind()) {
            case BasicGIPHostSessionEvent::Kind::deviceHello: {
                const auto& hello = std::get<BasicGIPDeviceHello>(event.payload);
                if (hello.vendorID != vendorID_ || hello.productID != productID_) {
                    sessionError(formatted("GIP Hello identity %04x:%04x did not match USB descriptor %04x:%04x.",
                                           unsigned(hello.vendorID), unsigned(hello.productID), unsigned(vendorID_),
                                           unsigned(productID_)));
                    return;
                }
                log_(formatted("ORV GIP USB: Hello vendor=%04x product=%04x firmware=%u.%u.%u",
                               unsigned(hello.vendorID), unsigned(hello.productID),
                               unsigned(hello.firmwareVersion.major), unsigned(hello.firmwareVersion.minor),
                               unsigned(hello.firmwareVersion.build)));
                break;
            }
            case BasicGIPHostSessionEvent::Kind::send: {
                const auto& bytes = std::get<BasicGIPBytes>(event.payload);
                const ORVIOReturn status = layer_.write(handle_, bytes.data(), bytes.size());
                if (status != ORV_IORETURN_SUCCESS) {
                    sessionError("GIP USB interrupt OUT failed (IOReturn " + std::to_string(status) + ").");
                    return;
                }
                break;
            }
            case BasicGIPHostSessionEvent::Kind::controllerSnapshot:
                onSnapshot(std::get<BasicGameControllerSnapshot>(event.payload));
                break;
            }
        }
    }
}
