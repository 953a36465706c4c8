// The SDL controller monitor over virtual joysticks, its tasks run by a manual scheduler.
#include "Devices/SDLControllerHub.hpp"
#include "Devices/SDLGameControllerMonitor.hpp"
#include "ManualDeviceScheduler.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <variant>

namespace {

using Event = BasicGraphicsInputEvent;

class VirtualPad {
public:
    VirtualPad()
    {
        // A virtual joystick typed as a game controller, with every standard axis and button and
        // no hats.
        index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(index_, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(index_);
        EXPECT_NE(joystick_, nullptr) << SDL_GetError();
        // The instance ID is kept because device indexes shift when joysticks come and go; detach
        // uses it to find the current index.
        instance_ = SDL_JoystickInstanceID(joystick_);
    }
    ~VirtualPad() { detach(); }

    void press(SDL_GameControllerButton button, bool down)
    {
        SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
    }
    void move(SDL_GameControllerAxis axis, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }
    // Closing before detaching lets SDL drop the pad. A null joystick makes later calls, including
    // the destructor's, do nothing.
    void detach()
    {
        if (!joystick_) return;
        SDL_JoystickClose(joystick_);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == instance_) SDL_JoystickDetachVirtual(i);
        joystick_ = nullptr;
    }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID instance_ = -1;
};

class SDLMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hub_ = SDLControllerHub::shared();
        ASSERT_NE(hub_, nullptr) << SDL_GetError();
        // Draining before the monitor exists throws away events left behind by earlier tests on
        // the shared hub.
        drain();
        state_ = std::make_shared<BasicGameControllerState>();
        monitor_ = SDLGameControllerMonitor::make(state_, scheduler_, *hub_);
        monitor_->onEvent = [this](const Event& event) { events_.push_back(event); };
    }

    // Lets SDL see the virtual device's changes and runs what the monitor posted.
    void drain()
    {
        SDL_JoystickUpdate();
        if (hub_) hub_->pump();
        scheduler_.runPending();
    }

    std::vector<Event> take()
    {
        drain();
        // Returns the events collected so far and leaves the list empty for the next step.
        return std::exchange(events_, {});
    }

    SDLControllerHub* hub_ = nullptr;
    ManualDeviceScheduler scheduler_;
    std::shared_ptr<BasicGameControllerState> state_;
    std::shared_ptr<SDLGameControllerMonitor> monitor_;
    std::vector<Event> events_;
};

} // namespace

TEST_F(SDLMonitorTest, ConnectsFirstThenReportsHeldButtonsAndMovedSticks)
{
    VirtualPad pad;
    pad.press(SDL_CONTROLLER_BUTTON_A, true);
    pad.press(SDL_CONTROLLER_BUTTON_START, true);
    pad.press(SDL_CONTROLLER_BUTTON_BACK, true);
    // The buttons are held before the monitor has seen the pad, so the first take must report the
    // connection first and the held buttons after it.
    SDL_JoystickUpdate();
    auto events = take();
    ASSERT_GE(events.size(), 3u);
    ASSERT_TRUE(std::holds_alternative<Event::ControllerConnected>(events[0].value));
    const std::string name = std::get<Event::ControllerConnected>(events[0].value).name;
    EXPECT_FALSE(name.empty());
    const std::vector<Event> buttons(events.begin() + 1, events.end());
    EXPECT_EQ(
        buttons,
        (std::vector<Event>{Event::controllerButtonChanged("A", true), Event::controllerButtonChanged("Menu", true)}));
    ASSERT_EQ(state_->count(), 1);
    EXPECT_TRUE(state_->snapshot().identifier.starts_with("gc-"));

    // 33/32767 ≈ 0.001: silent; a further 98/32767 ≈ 0.003: one event with the new value.
    pad.move(SDL_CONTROLLER_AXIS_LEFTX, 33);
    EXPECT_TRUE(take().empty());
    pad.move(SDL_CONTROLLER_AXIS_LEFTX, 131);
    events = take();
    ASSERT_EQ(events.size(), 1u);
    const auto moved = std::get<Event::ControllerAxisChanged>(events[0].value);
    EXPECT_EQ(moved.axis, "LeftStickX");
    EXPECT_DOUBLE_EQ(moved.value, 131 / 32767.0);

    // SDL's Y axis is negative when pushed up, and the monitor reports that as +1.0; -32768
    // saturates at exactly 1.0.
    pad.move(SDL_CONTROLLER_AXIS_LEFTY, -32768); // pushed up
    events = take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], Event::controllerAxisChanged("LeftStickY", 1.0));
    pad.move(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    EXPECT_EQ(take(), std::vector<Event>{Event::controllerAxisChanged("RightTrigger", 1.0)});

    const std::string identifier = state_->snapshot().identifier;
    pad.detach();
    // SDL releases what was held as the pad goes; the disconnection comes last, with the name.
    events = take();
    ASSERT_FALSE(events.empty());
    // Releases may come before it, but exactly one disconnection is sent, it is the last event,
    // and it carries the name used at connection.
    EXPECT_EQ(events.back(), Event::controllerDisconnected(name));
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const Event& event) {
                                return std::holds_alternative<Event::ControllerDisconnected>(event.value);
                            }),
              1);
    EXPECT_EQ(state_->count(), 0);

    VirtualPad again;
    events = take();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], Event::controllerConnected(name));
    ASSERT_EQ(state_->count(), 1);
    // A reattached pad with the same name gets a fresh "gc-" identifier, not its old one.
    EXPECT_NE(state_->snapshot().identifier, identifier);
    EXPECT_TRUE(state_->snapshot().identifier.starts_with("gc-"));
}

TEST_F(SDLMonitorTest, StartAfterTheAddedEventConnectsOnce)
{
    // The first pad's events are consumed here, so the count below refers only to the second pad.
    VirtualPad first;
    take();
    VirtualPad second;
    SDL_JoystickUpdate();
    hub_->pump();
    // The second pad's added event is pumped and its tasks run before start, so start's own scan
    // must not connect it a second time.
    scheduler_.runPending();
    monitor_->start();
    drain();
    const auto connected = std::count_if(events_.begin(), events_.end(), [](const Event& event) {
        return std::holds_alternative<Event::ControllerConnected>(event.value);
    });
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(state_->count(), 2);
    const auto snapshots = state_->connectedSnapshots();
    ASSERT_EQ(snapshots.size(), 2u);
    // Both pads are in the state, each with its own identifier.
    EXPECT_NE(snapshots[0].identifier, snapshots[1].identifier);
}

TEST_F(SDLMonitorTest, TheHubPumpsOnTheSchedulersTimer)
{
    // The returned handle keeps the hub pumping on the scheduler's timer; the timer stops when the
    // handle is destroyed at the end of the test.
    const auto pumping = hub_->pumpEvery(scheduler_);
    VirtualPad pad;
    SDL_JoystickUpdate();
    // A single tick pumps the hub and runs the tasks that follow, so the connection arrives
    // without calling drain.
    scheduler_.tick();
    ASSERT_FALSE(events_.empty());
    EXPECT_TRUE(std::holds_alternative<Event::ControllerConnected>(events_[0].value));
}
