/*
 * Watches wired controllers over a USB device layer: start refreshes at once and then on every
 * timer tick, each tick posting the refresh to the main thread. A refresh lists devices by
 * location, ends sessions whose device is gone and opens a worker for each new one, unless the
 * setting is off, which ends them all. Workers run on their own threads and reach the monitor only
 * through tasks posted to the scheduler with a weak pointer, where snapshots update the shared
 * controller state and its changes go out to onEvent. sessions_ holds the live worker per
 * location; started_ keeps every worker until its thread finishes so the destructor can wait for
 * it.
 */
#include "Devices/GIPUSBMonitor.hpp"

#include "Foundation/BasicSettingsStore.hpp"
#include "GameController/BasicGameControllerChanges.hpp"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <set>
#include <vector>

namespace {

constexpr const char* enabledKey = "Orvanta.Input.EnableRawGIPUSB";
constexpr std::size_t errorBufferSize = 256;

void logToStandardError(const std::string& line) { std::cerr << "io.orvanta.Orvanta [Input] " << line << '\n'; }

} // namespace

std::shared_ptr<GIPUSBMonitor> GIPUSBMonitor::make(std::shared_ptr<BasicGameControllerState> state,
                                                   DeviceScheduler& scheduler, Options options)
{
    // By default the setting is read on every refresh and is off unless set; log lines go to
    // standard error.
    if (!options.isEnabled) options.isEnabled = [] { return BasicSettingsStore::readBool(enabledKey, false); };
    if (!options.log) options.log = logToStandardError;
    // Owned by a shared_ptr from the start, as weak_from_this in start and open needs.
    return std::shared_ptr<GIPUSBMonitor>(new GIPUSBMonitor(std::move(state), scheduler, std::move(options)));
}

GIPUSBMonitor::GIPUSBMonitor(std::shared_ptr<BasicGameControllerState> state, DeviceScheduler& scheduler,
                             Options options)
    : state_(std::move(state)), scheduler_(scheduler), options_(std::move(options))
{
}

// A monitor going away stops its workers and waits for their threads (a read ends within its
// slice once aborted), so none outlives the window that owned it or the scheduler it posts to.
GIPUSBMonitor::~GIPUSBMonitor()
{
    // The timer goes first so no further refresh is queued.
    refreshTimer_.reset();
    // All workers are told to stop before any is waited for, so they wind down together rather
    // than one by one.
    for (auto& worker : started_) worker->stop();
    for (auto& worker : started_) worker->waitUntilFinished();
}

void GIPUSBMonitor::start()
{
    // Later calls do nothing while the timer runs.
    if (refreshTimer_) return;
    refreshDevices();
    // Both the tick and the posted refresh hold only a weak pointer, so ticks for a destroyed
    // monitor do nothing.
    refreshTimer_ = scheduler_.repeat(refreshInterval, [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->scheduler_.post([weak] {
                if (auto monitor = weak.lock()) monitor->refreshDevices();
            });
    });
}

void GIPUSBMonitor::refreshDevices()
{
    // Workers whose threads have ended are dropped, so started_ does not keep growing.
    std::erase_if(started_, [](const auto& worker) { return worker->isFinished(); });
    if (!options_.isEnabled()) {
        if (!sessions_.empty()) stopSessionsOnly();
        return;
    }
    std::vector<ORVGIPUSBDeviceDescriptor> found(maximumDevices);
    // The count is clamped to the capacity even if the layer reports more devices.
    const std::size_t count = std::min(options_.layer.copyDevices(found.data(), found.size()), maximumDevices);
    found.resize(count);
    std::set<std::uint32_t> present;
    for (const auto& descriptor : found) present.insert(descriptor.locationID);

    // Sessions whose location no longer appears are ended and their controllers disconnected.
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if (present.contains(it->first)) {
            ++it;
            continue;
        }
        const auto worker = it->second;
        descriptors_.erase(it->first);
        it = sessions_.erase(it);
        worker->stop();
        disconnectFromState(worker->identifier());
    }
    for (const auto& descriptor : found)
        if (!sessions_.contains(descriptor.locationID)) open(descriptor);
}

void GIPUSBMonitor::open(const ORVGIPUSBDeviceDescriptor& descriptor)
{
    char error[errorBufferSize] = {};
    ORVGIPUSBHandle* handle =
        options_.layer.open(descriptor.vendorID, descriptor.productID, descriptor.locationID, error, sizeof error);
    if (!handle) {
        char line[errorBufferSize + 64];
        // Vendor and product as four hex digits and location as eight, followed by the layer's
        // error text.
        std::snprintf(line, sizeof line, "ORV GIP USB: skipped %04x:%04x at %08x: %s", unsigned(descriptor.vendorID),
                      unsigned(descriptor.productID), unsigned(descriptor.locationID), error);
        options_.log(line);
        return;
    }
    auto worker = std::make_shared<GIPUSBSessionWorker>(options_.layer, handle, descriptor, options_.log);
    sessions_[descriptor.locationID] = worker;
    // Also kept in started_, which outlives its entry in sessions_ until the thread finishes.
    started_.push_back(worker);
    descriptors_[descriptor.locationID] = descriptor;
    const std::uint32_t location = descriptor.locationID;
    // The worker's thread may outlive the monitor: it reaches it only through posted tasks.
    DeviceScheduler* scheduler = &scheduler_;
    const std::weak_ptr<GIPUSBMonitor> weak = weak_from_this();
    const std::weak_ptr<GIPUSBSessionWorker> weakWorker = worker;
    // The first callback carries each snapshot and the second the worker's disconnection; both
    // only post tasks to the main thread.
    worker->start(
        [scheduler, weak](const BasicGameControllerSnapshot& snapshot) {
            scheduler->post([weak, snapshot] {
                if (auto self = weak.lock()) self->publish(snapshot);
            });
        },
        [scheduler, weak, weakWorker, location, identifier = worker->identifier()] {
            scheduler->post([weak, weakWorker, location, identifier] {
                // The worker is passed as a pointer, null once it is gone, so workerDisconnected
                // can tell whether it is still the session at that location.
                if (auto self = weak.lock()) self->workerDisconnected(location, identifier, weakWorker.lock().get());
            });
        });
    options_.log("ORV GIP USB: opened " + worker->name());
}

void GIPUSBMonitor::publish(const BasicGameControllerSnapshot& snapshot)
{
    // update returns the snapshot it replaced, and the events are the changes from that one to the
    // new one.
    const BasicGameControllerSnapshot previous = state_->update(snapshot);
    for (const auto& event : BasicGameControllerChanges::between(previous, snapshot, false)) send(event);
}

void GIPUSBMonitor::workerDisconnected(std::uint32_t location, const std::string& identifier,
                                       const GIPUSBSessionWorker* ended)
{
    const auto found = sessions_.find(location);
    if (found != sessions_.end()) {
        // A worker that was already replaced by a newer one at the same place leaves it alone.
        if (found->second.get() != ended) return;
        found->second->stop();
        sessions_.erase(found);
        descriptors_.erase(location);
    }
    // Runs even when the location has no session any more; an event goes out only if the removed
    // snapshot was connected.
    disconnectFromState(identifier);
}

void GIPUSBMonitor::stopSessionsOnly()
{
    // sessions_ is emptied before any worker is stopped or disconnected.
    auto workers = std::exchange(sessions_, {});
    descriptors_.clear();
    for (auto& entry : workers) {
        entry.second->stop();
        disconnectFromState(entry.second->identifier());
    }
}

void GIPUSBMonitor::disconnectFromState(const std::string& identifier)
{
    const BasicGameControllerSnapshot removed = state_->disconnect(identifier);
    if (removed.isConnected) send(BasicGraphicsInputEvent::controllerDisconnected(removed.name));
}

void GIPUSBMonitor::send(const BasicGraphicsInputEvent& event)
{
    // With no handler set, events are dropped.
    if (onEvent) onEvent(event);
}
