#pragma once
// Reads one open wired controller on its own thread: answers its hello through a GIP host
// session and hands every snapshot on. The worker's lock orders a stop (main thread) against
// the loop's close of the device, so an abort never reaches a closed handle and the handle is
// closed exactly once.
#include "Devices/GIPUSBDeviceLayer.hpp"
#include "GameController/BasicGameControllerSnapshot.hpp"

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>

class GIPUSBSessionWorker : public std::enable_shared_from_this<GIPUSBSessionWorker> {
public:
    using Logger = std::function<void(const std::string&)>;

    GIPUSBSessionWorker(GIPUSBDeviceLayer layer, ORVGIPUSBHandle* handle, const ORVGIPUSBDeviceDescriptor& device,
                        Logger log);

    // "gip-usb-%08x" of the location and "GIP USB Controller (%04x:%04x)".
    static std::string identifierFor(std::uint32_t locationID);
    static std::string nameFor(std::uint16_t vendorID, std::uint16_t productID);

    const std::string& identifier() const { return identifier_; }
    const std::string& name() const { return name_; }

    // Starts the read loop on a new thread; both callbacks are called on that thread.
    void start(std::function<void(const BasicGameControllerSnapshot&)> onSnapshot, std::function<void()> onDisconnect);
    // Asks the loop to end, aborting a waiting read while the handle is still open.
    void stop();
    // Whether the loop has ended, its device closed and its onDisconnect called.
    bool isFinished() const;
    // Waits until it is.
    void waitUntilFinished() const;

    // The largest chunk read at once and the host session's buffer limit.
    static constexpr std::size_t readCapacity = 64;
    static constexpr std::int64_t maximumBufferedBytes = 16384;

private:
    void run(const std::function<void(const BasicGameControllerSnapshot&)>& onSnapshot);
    bool isStopped();
    void closeOnce();

    GIPUSBDeviceLayer layer_;
    ORVGIPUSBHandle* handle_;
    std::string identifier_;
    std::string name_;
    std::uint16_t vendorID_;
    std::uint16_t productID_;
    Logger log_;
    std::mutex lock_;
    bool stopped_ = false;
    bool didClose_ = false;
    std::promise<void> finishing_;
    std::shared_future<void> finished_ = finishing_.get_future().share();
};
