#pragma once
// Wired controllers over USB: while the switch "Orvanta.Input.EnableRawGIPUSB" is on, looks for
// GIP pads once a second, opens each with a session worker, writes their snapshots into the
// shared controller state and reports the changes as controller input events. A controller is
// announced with its first report. Used on the main thread.
#include "Core/BasicGraphicsInputEvent.hpp"
#include "Devices/DeviceScheduler.hpp"
#include "Devices/GIPUSBDeviceLayer.hpp"
#include "Devices/GIPUSBSessionWorker.hpp"
#include "GameController/BasicGameControllerState.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct GIPUSBMonitorOptions {
    GIPUSBDeviceLayer layer = GIPUSBDeviceLayer::real();
    // Read before every refresh; by default the settings key, absent meaning off.
    std::function<bool()> isEnabled;
    // By default one line on standard error.
    GIPUSBSessionWorker::Logger log;
};

class GIPUSBMonitor : public std::enable_shared_from_this<GIPUSBMonitor> {
public:
    using EventHandler = std::function<void(const BasicGraphicsInputEvent&)>;
    using Options = GIPUSBMonitorOptions;

    static constexpr std::size_t maximumDevices = 64;
    static constexpr std::chrono::milliseconds refreshInterval{1000};

    static std::shared_ptr<GIPUSBMonitor> make(std::shared_ptr<BasicGameControllerState> state,
                                               DeviceScheduler& scheduler, Options options = {});
    ~GIPUSBMonitor();
    GIPUSBMonitor(const GIPUSBMonitor&) = delete;
    GIPUSBMonitor& operator=(const GIPUSBMonitor&) = delete;

    EventHandler onEvent;

    // Refreshes at once, then every second; a second call does nothing.
    void start();

private:
    GIPUSBMonitor(std::shared_ptr<BasicGameControllerState> state, DeviceScheduler& scheduler, Options options);
    void refreshDevices();
    void open(const ORVGIPUSBDeviceDescriptor& descriptor);
    void publish(const BasicGameControllerSnapshot& snapshot);
    void workerDisconnected(std::uint32_t location, const std::string& identifier, const GIPUSBSessionWorker* ended);
    void stopSessionsOnly();
    void disconnectFromState(const std::string& identifier);
    void send(const BasicGraphicsInputEvent& event);

    std::shared_ptr<BasicGameControllerState> state_;
    DeviceScheduler& scheduler_;
    Options options_;
    std::unique_ptr<DeviceScheduler::Timer> refreshTimer_;
    std::map<std::uint32_t, std::shared_ptr<GIPUSBSessionWorker>> sessions_;
    std::map<std::uint32_t, ORVGIPUSBDeviceDescriptor> descriptors_;
    // Every worker whose thread may still run, so none outlives the monitor.
    std::vector<std::shared_ptr<GIPUSBSessionWorker>> started_;
};
