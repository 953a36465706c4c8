// The wired-controller monitor and its workers over a stand-in device layer.
#include "Devices/GIPUSBMonitor.hpp"
#include "ManualDeviceScheduler.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <sstream>
#include <thread>

namespace {

using Event = BasicGraphicsInputEvent;
using Bytes = std::vector<std::uint8_t>;

// Parses whitespace-separated hex tokens into bytes. A token that is not hex makes std::stoul
// throw, which fails the test.
Bytes hex(const std::string& text)
{
    Bytes bytes;
    std::istringstream in(text);
    std::string part;
    while (in >> part) bytes.push_back(static_cast<std::uint8_t>(std::stoul(part, nullptr, 16)));
    return bytes;
}

// The pad's announcement. Once the monitor parses it, it logs vendor 045e, product 02d1 and
// firmware 1.1.279.
const std::string announce =
    "02 20 01 1C 7E ED 8B 11 0F A8 00 00 5E 04 D1 02 01 00 01 00 17 01 02 00 01 00 01 00 01 00 01 00";
const std::string report = "20 00 07 0E 10 00 FF 03 00 00 00 80 FF 7F 00 00 01 00";
// Vendor, product and location of the fake layer's main pad; its location also appears in the
// state identifier "gip-usb-0110a000".
constexpr ORVGIPUSBDeviceDescriptor pad{0x045E, 0x02D1, 0x0110A000};
const std::string padName = "GIP USB Controller (045e:02d1)";

// A device layer whose pad the test plugs, feeds and pulls; more silent pads can be plugged
// behind it.
class FakeLayer {
public:
    // A pad that can be opened but never delivers data. Its reads block until they are aborted or
    // the pad is unplugged.
    struct SilentPad {
        ORVGIPUSBDeviceDescriptor descriptor;
        bool present = true;
        bool aborted = false;
    };

    // The main pad's presence is atomic because the test thread flips it while worker threads read
    // it in copyDevices and read.
    std::atomic<bool> present{true};
    std::atomic<bool> failOpen{false};
    std::atomic<ORVIOReturn> writeResult{ORV_IORETURN_SUCCESS};
    std::atomic<int> enumerations{0};
    std::atomic<int> opens{0};
    std::atomic<int> closes{0};
    // Counts aborts sent to the main pad after it was closed; TearDown expects zero.
    std::atomic<int> abortsAfterClose{0};

    void feed(const std::string& text)
    {
        std::lock_guard guard(lock_);
        chunks_.push_back(hex(text));
        changed_.notify_all();
    }
    void unplug()
    {
        // The flag is set before the lock is taken and the waiters are notified. A reader that has
        // just checked its predicate under the lock cannot miss this wake-up.
        present = false;
        std::lock_guard guard(lock_);
        changed_.notify_all();
    }
    void plugSilent(ORVGIPUSBDeviceDescriptor descriptor)
    {
        std::lock_guard guard(lock_);
        // Each silent pad is held by unique_ptr so its address stays fixed when the vector grows;
        // that address is the pad's handle.
        silent_.push_back(std::make_unique<SilentPad>(SilentPad{descriptor}));
    }
    void unplugSilent(std::uint32_t location)
    {
        std::lock_guard guard(lock_);
        for (auto& other : silent_)
            if (other->descriptor.locationID == location) other->present = false;
        changed_.notify_all();
    }
    std::vector<std::uint32_t> openOrder()
    {
        std::lock_guard guard(lock_);
        return openOrder_;
    }
    std::vector<Bytes> written()
    {
        std::lock_guard guard(lock_);
        return written_;
    }

    GIPUSBDeviceLayer table()
    {
        GIPUSBDeviceLayer layer;
        // Returns the full count even when out is null or capacity is smaller, and copies only
        // what fits. The main pad is always listed first, then the silent pads in the order they
        // were plugged.
        layer.copyDevices = [this](ORVGIPUSBDeviceDescriptor* out, size_t capacity) -> size_t {
            ++enumerations;
            std::vector<ORVGIPUSBDeviceDescriptor> found;
            if (present) found.push_back(pad);
            std::lock_guard guard(lock_);
            for (const auto& other : silent_)
                if (other->present) found.push_back(other->descriptor);
            for (std::size_t i = 0; out && i < found.size() && i < capacity; ++i) out[i] = found[i];
            return found.size();
        };
        // The main pad's handle is the FakeLayer itself, and each silent pad's handle is its
        // SilentPad. read, abortRead and close use this to tell them apart.
        layer.open = [this](uint16_t, uint16_t, uint32_t location, char* error, size_t size) -> ORVGIPUSBHandle* {
            if (location != pad.locationID) {
                std::lock_guard guard(lock_);
                for (auto& other : silent_)
                    if (other->descriptor.locationID == location && other->present) {
                        // Only successful opens are counted, for either kind of pad, so a refused
                        // open leaves opens unchanged.
                        ++opens;
                        other->aborted = false;
                        openOrder_.push_back(location);
                        return reinterpret_cast<ORVGIPUSBHandle*>(other.get());
                    }
                return nullptr;
            }
            if (failOpen) {
                // A refused open fills the caller's buffer with a message that the monitor copies
                // into its "skipped" log line.
                std::snprintf(error, size,
                              "Opening the GIP data interface failed (IOReturn 0xe00002c5). The interface "
                              "may be owned by another driver or app.");
                return nullptr;
            }
            ++opens;
            std::lock_guard guard(lock_);
            openOrder_.push_back(location);
            open_ = true;
            aborted_ = false;
            // Reopening clears the abort flag and any chunks left from the previous session, so
            // each session starts with an empty stream.
            chunks_.clear();
            return reinterpret_cast<ORVGIPUSBHandle*>(this);
        };
        layer.read = [this](ORVGIPUSBHandle* handle, uint8_t* buffer, size_t capacity, size_t* count) -> ORVIOReturn {
            std::unique_lock guard(lock_);
            if (handle != reinterpret_cast<ORVGIPUSBHandle*>(this)) {
                auto& other = *reinterpret_cast<SilentPad*>(handle);
                // A silent pad's read never returns data: it ends only with an abort or with the
                // pad unplugged.
                changed_.wait(guard, [&] { return other.aborted || !other.present; });
                return other.aborted ? ORV_GIP_USB_READ_ABORTED : ORV_GIP_USB_READ_NO_DEVICE;
            }
            changed_.wait(guard, [&] { return aborted_ || !present || !chunks_.empty(); });
            // An abort is checked before absence, so a pad that is both aborted and unplugged
            // reports the abort.
            if (aborted_) return ORV_GIP_USB_READ_ABORTED;
            if (!present) return ORV_GIP_USB_READ_NO_DEVICE;
            const Bytes chunk = chunks_.front();
            chunks_.pop_front();
            *count = std::min(capacity, chunk.size());
            std::copy_n(chunk.begin(), *count, buffer);
            return ORV_IORETURN_SUCCESS;
        };
        layer.abortRead = [this](ORVGIPUSBHandle* handle) -> ORVIOReturn {
            std::lock_guard guard(lock_);
            if (handle != reinterpret_cast<ORVGIPUSBHandle*>(this)) {
                reinterpret_cast<SilentPad*>(handle)->aborted = true;
                changed_.notify_all();
                return ORV_IORETURN_SUCCESS;
            }
            // open_ is cleared by close, so an abort arriving later is counted as a late abort.
            if (!open_) ++abortsAfterClose;
            aborted_ = true;
            changed_.notify_all();
            return ORV_IORETURN_SUCCESS;
        };
        layer.write = [this](ORVGIPUSBHandle*, const uint8_t* bytes, size_t length) -> ORVIOReturn {
            std::lock_guard guard(lock_);
            written_.emplace_back(bytes, bytes + length);
            // Every write is recorded even when the configured result is a failure.
            return writeResult.load();
        };
        layer.close = [this](ORVGIPUSBHandle* handle) {
            std::lock_guard guard(lock_);
            // Every close is counted, but only closing the main pad marks it as not open.
            if (handle == reinterpret_cast<ORVGIPUSBHandle*>(this)) open_ = false;
            ++closes;
        };
        return layer;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Bytes> chunks_;
    std::vector<Bytes> written_;
    std::vector<std::unique_ptr<SilentPad>> silent_;
    std::vector<std::uint32_t> openOrder_;
    bool open_ = false;
    bool aborted_ = false;
};

class GIPUSBMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // enabled_ starts false, so the monitor built here opens nothing until a test turns it on.
        state_ = std::make_shared<BasicGameControllerState>();
        GIPUSBMonitor::Options options;
        options.layer = layer_.table();
        options.isEnabled = [this] { return enabled_.load(); };
        options.log = [this](const std::string& line) {
            std::lock_guard guard(logLock_);
            log_.push_back(line);
        };
        monitor_ = GIPUSBMonitor::make(state_, scheduler_, std::move(options));
        // onEvent is set after make, so events raised before this point are not recorded.
        monitor_->onEvent = [this](const Event& event) { events_.push_back(event); };
    }

    void TearDown() override
    {
        // Disabling and ticking once makes the monitor stop its sessions. The wait then requires
        // every opened handle to be closed, and no abort to arrive after a close.
        enabled_ = false;
        scheduler_.tick();
        waitFor([&] { return layer_.closes.load() == layer_.opens.load(); });
        EXPECT_EQ(layer_.abortsAfterClose.load(), 0);
    }

    // Runs posted tasks until `done` holds; false after a generous ceiling.
    bool waitFor(const std::function<bool()>& done)
    {
        // The 20-second ceiling covers slow machines; each pass runs the tasks the workers have
        // posted before checking, then sleeps 2 ms.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            scheduler_.runPending();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    bool logged(const std::string& line)
    {
        std::lock_guard guard(logLock_);
        // Matches a whole log line exactly, not a substring.
        return std::find(log_.begin(), log_.end(), line) != log_.end();
    }

    FakeLayer layer_;
    std::atomic<bool> enabled_{false};
    ManualDeviceScheduler scheduler_;
    std::shared_ptr<BasicGameControllerState> state_;
    std::shared_ptr<GIPUSBMonitor> monitor_;
    std::vector<Event> events_;
    std::mutex logLock_;
    std::vector<std::string> log_;
};

} // namespace

TEST_F(GIPUSBMonitorTest, SwitchedOnAtTheNextTickAnnouncedAtTheFirstReport)
{
    monitor_->start();
    // Calling start twice must still leave a single timer. While disabled, start neither
    // enumerates nor opens.
    monitor_->start();
    EXPECT_EQ(scheduler_.timerCount(), 1u);
    EXPECT_EQ(layer_.enumerations.load(), 0);
    EXPECT_EQ(layer_.opens.load(), 0);

    enabled_ = true;
    // Enabling takes effect at the next tick, which enumerates and opens the pad within that same
    // call.
    scheduler_.tick();
    EXPECT_EQ(layer_.opens.load(), 1);
    EXPECT_TRUE(logged("ORV GIP USB: opened " + padName));

    layer_.feed(announce);
    ASSERT_TRUE(waitFor([&] { return logged("ORV GIP USB: Hello vendor=045e product=02d1 firmware=1.1.279"); }));
    ASSERT_TRUE(waitFor([&] { return !layer_.written().empty(); }));
    // The announcement is answered with a write, and the first bytes written are the power-on
    // message. The pad is not reported as connected yet.
    EXPECT_EQ(layer_.written()[0], hex("05 20 01 01 00")); // power on
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(state_->count(), 0);

    layer_.feed(report);
    // Only the first input report produces the connection event and fills the controller state.
    ASSERT_TRUE(waitFor([&] { return !events_.empty(); }));
    EXPECT_EQ(events_[0], Event::controllerConnected(padName));
    EXPECT_EQ(state_->snapshot().identifier, "gip-usb-0110a000");

    events_.clear();
    enabled_ = false;
    scheduler_.tick();
    // Disabling reports the disconnection within the tick itself, while the handle closes later
    // once the worker's read is aborted.
    EXPECT_EQ(events_, std::vector<Event>{Event::controllerDisconnected(padName)});
    ASSERT_TRUE(waitFor([&] { return layer_.closes.load() == 1; }));
    EXPECT_EQ(state_->count(), 0);
}

TEST_F(GIPUSBMonitorTest, ASilentDeviceThatGoesAwaySendsNothing)
{
    // Enabled before start, so start opens the pad right away without waiting for a tick.
    enabled_ = true;
    monitor_->start();
    ASSERT_EQ(layer_.opens.load(), 1);
    // The blocked read returns "no device" and the worker closes the handle.
    layer_.unplug();
    ASSERT_TRUE(waitFor([&] { return layer_.closes.load() == 1; }));
    // The unplugged pad is missing from enumeration, so this tick does not reopen it, and a pad
    // that never reported sends no disconnection.
    scheduler_.tick();
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(layer_.opens.load(), 1);
}

TEST_F(GIPUSBMonitorTest, SessionErrorsAreLoggedAndTheDeviceReopenedAtTheNextTick)
{
    // Each case makes one session fail in a different way and gives the log line expected for it.
    // The loop checks that every failure closes the handle and that the next tick opens the pad
    // again.
    const struct {
        std::function<void(FakeLayer&)> provoke;
        std::string line;
    } cases[] = {
        {[](FakeLayer& layer) {
             layer.feed(
                 "02 20 01 1C 7E ED 8B 11 0F A8 00 00 5E 04 EA 02 01 00 01 00 17 01 02 00 01 00 01 00 01 00 01 00");
         },
         "ORV GIP USB: session error for " + padName +
             ": GIP Hello identity 045e:02ea did not match USB descriptor 045e:02d1."},
        {[](FakeLayer& layer) { layer.feed("02 80 01 01 00 FF"); },
         "ORV GIP USB: session error for " + padName +
             ": Invalid fragmented GIP message: Received a non-initial fragment without a matching initial fragment "
             "(type 0x2, sequence 1)."},
        {[](FakeLayer& layer) {
             // With writes failing, the reply to the announcement fails; the log shows the
             // IOReturn value as a signed decimal.
             layer.writeResult = static_cast<ORVIOReturn>(0xE00002C0);
             layer.feed(announce);
         },
         "ORV GIP USB: session error for " + padName + ": GIP USB interrupt OUT failed (IOReturn -536870208)."},
    };
    enabled_ = true;
    monitor_->start();
    int expectedOpens = 1;
    for (const auto& entry : cases) {
        ASSERT_EQ(layer_.opens.load(), expectedOpens);
        entry.provoke(layer_);
        ASSERT_TRUE(waitFor([&] { return logged(entry.line); })) << entry.line;
        ASSERT_TRUE(waitFor([&] { return layer_.closes.load() == expectedOpens; }));
        // The write result is reset before the reopening tick so the next case starts from working
        // writes.
        layer_.writeResult = ORV_IORETURN_SUCCESS;
        scheduler_.tick();
        ++expectedOpens;
        EXPECT_EQ(layer_.opens.load(), expectedOpens);
    }
}

TEST_F(GIPUSBMonitorTest, FailedOpensAreLoggedAndRetried)
{
    enabled_ = true;
    layer_.failOpen = true;
    monitor_->start();
    // A refused open is logged as "skipped" with vendor, product and location in hex, followed by
    // the layer's message.
    EXPECT_TRUE(logged("ORV GIP USB: skipped 045e:02d1 at 0110a000: Opening the GIP data interface failed (IOReturn "
                       "0xe00002c5). The interface may be owned by another driver or app."));
    layer_.failOpen = false;
    scheduler_.tick();
    // The retry on the next tick succeeds; the failed attempt did not count as an open.
    EXPECT_EQ(layer_.opens.load(), 1);
}

TEST_F(GIPUSBMonitorTest, StopAbortsABlockedReadAndClosesTheHandleOnce)
{
    enabled_ = true;
    monitor_->start();
    layer_.feed(announce);
    layer_.feed(report);
    ASSERT_TRUE(waitFor([&] { return state_->count() == 1; }));
    // Releasing the last reference to the monitor must abort the read the worker is blocked in and
    // close the handle.
    monitor_.reset(); // the worker is now blocked in a read; going away stops it
    ASSERT_TRUE(waitFor([&] { return layer_.closes.load() == 1; }));
    // The short pause gives a stray second close time to happen before the count is checked again.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(layer_.closes.load(), 1);
}

TEST_F(GIPUSBMonitorTest, DevicesOpenInEnumerationOrderAndFollowHotplugs)
{
    // Silent pads are plugged before the monitor starts, so the first enumeration lists the main
    // pad and then these two in plug order.
    layer_.plugSilent({0x045E, 0x0B12, 0x02200000});
    layer_.plugSilent({0x045E, 0x02EA, 0x01400000});
    enabled_ = true;
    monitor_->start();
    // Pads are opened in the order enumeration lists them.
    EXPECT_EQ(layer_.openOrder(), (std::vector<std::uint32_t>{pad.locationID, 0x02200000, 0x01400000}));
    // A pad's name is built from its vendor and product IDs, in the same form as padName.
    EXPECT_TRUE(logged("ORV GIP USB: opened GIP USB Controller (045e:0b12)"));

    // One goes, another comes: the first is stopped and closed, the newcomer opened; the pads
    // that stay are left alone.
    layer_.unplugSilent(0x02200000);
    // The tick opens only the newcomer, so the order list grows by one entry. The unplugged pad's
    // read ends with "no device" and it is closed; a single close shows the remaining pads were
    // left alone.
    layer_.plugSilent({0x0E6F, 0x02A4, 0x01500000});
    scheduler_.tick();
    EXPECT_EQ(layer_.openOrder(), (std::vector<std::uint32_t>{pad.locationID, 0x02200000, 0x01400000, 0x01500000}));
    EXPECT_TRUE(waitFor([&] { return layer_.closes.load() == 1; }));
    EXPECT_TRUE(events_.empty()); // none of them ever reported
}
