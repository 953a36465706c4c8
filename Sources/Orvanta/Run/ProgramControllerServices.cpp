/*
 * Starts the game-controller monitors once for the application and passes their events into a
 * GraphicsWindowSession. GuiThreadScheduler adapts DeviceScheduler to Qt, running posted tasks and
 * repeating timers in the event loop of its context object. ControllerServices owns that
 * scheduler, the SDL monitor and its hub pump (created only when an SDL hub exists) and the USB
 * monitor, and tears them down in a fixed order.
 */
#include "Run/ProgramControllerServices.hpp"

#include "Devices/DeviceScheduler.hpp"
#include "Devices/GIPUSBMonitor.hpp"
#include "Devices/SDLControllerHub.hpp"
#include "Devices/SDLGameControllerMonitor.hpp"
#include "Run/GraphicsWindowSession.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

// The device monitors' main thread is the GUI thread.
class GuiThreadScheduler : public DeviceScheduler {
public:
    explicit GuiThreadScheduler(QObject* context) : context_(context) { }

    void post(std::function<void()> task) override
    {
        // A queued call always runs later from the context's event loop, even when the post comes
        // from that same thread.
        QMetaObject::invokeMethod(context_, std::move(task), Qt::QueuedConnection);
    }

    std::unique_ptr<Timer> repeat(std::chrono::milliseconds interval, std::function<void()> tick) override
    {
        // The QTimer has the context as its parent, so Qt can delete it together with the context.
        auto timer = std::make_unique<RepeatingTimer>(context_);
        timer->timer->setInterval(interval);
        // With the context as receiver, ticks run on the context's thread and stop when the
        // context is destroyed.
        QObject::connect(timer->timer, &QTimer::timeout, context_, std::move(tick));
        timer->timer->start();
        return timer;
    }

private:
    struct RepeatingTimer : Timer {
        explicit RepeatingTimer(QObject* parent) : timer(new QTimer(parent)) { }
        // When the parent has already deleted the timer, the QPointer is null and this delete does
        // nothing.
        ~RepeatingTimer() override { delete timer.data(); }
        QPointer<QTimer> timer;
    };

    QObject* context_;
};

// Owned by the application object: the monitors stop before the session goes.
class ControllerServices : public QObject {
public:
    // The scheduler uses this object as its context, so monitor tasks and timers run on this
    // object's thread and end with it.
    ControllerServices(GraphicsWindowSession& session, QObject* parent) : QObject(parent), scheduler_(this)
    {
        // The session is held through a QPointer, so events that arrive after the session is gone
        // are dropped.
        QPointer<GraphicsWindowSession> target(&session);
        const auto forward = [target](const BasicGraphicsInputEvent& event) {
            if (target) {
                target->receiveInput(event);
            }
        };
        if (SDLControllerHub* hub = SDLControllerHub::shared()) {
            sdl_ = SDLGameControllerMonitor::make(session.sharedControllerState(), scheduler_, *hub);
            sdl_->onEvent = forward;
            sdl_->start();
            // The hub's pump timer exists only together with the SDL monitor.
            pumping_ = hub->pumpEvery(scheduler_);
        }
        usb_ = GIPUSBMonitor::make(session.sharedControllerState(), scheduler_);
        usb_->onEvent = forward;
        usb_->start();
    }

    ~ControllerServices() override
    {
        // The pump timer is stopped before the monitors are released, so no pump tick runs while
        // they are being destroyed.
        pumping_.reset();
        sdl_.reset();
        usb_.reset();
    }

private:
    GuiThreadScheduler scheduler_;
    std::shared_ptr<SDLGameControllerMonitor> sdl_;
    std::shared_ptr<GIPUSBMonitor> usb_;
    std::unique_ptr<DeviceScheduler::Timer> pumping_;
};

} // namespace

void ProgramControllerServices::start(GraphicsWindowSession& session)
{
    // The function-local QPointer makes later calls do nothing while the services live; the
    // session passed to those calls is ignored.
    static QPointer<QObject> services;
    if (!services) {
        services = new ControllerServices(session, QCoreApplication::instance());
    }
}
