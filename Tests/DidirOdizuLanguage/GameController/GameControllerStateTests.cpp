/*
 * Covers BasicGameControllerState and BasicGameControllerSnapshot on their own. Snapshots clamp
 * axis values and look up names without regard to case. The state keeps snapshots by identifier,
 * numbers connected ones from one in arrival order, tracks an active index and the last controller
 * event, and stores trimmed logical-to-physical button mappings. Absent controllers are reported
 * as the empty snapshot with identifier default. The last test runs a writer and three readers at
 * once to check that readers see only whole snapshots and in-range counts.
 */
#include "GameController/BasicGameControllerState.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

// A connected snapshot with buttons A and B and LeftStickX 0.25; only the state of A varies.
BasicGameControllerSnapshot pad(const std::string& identifier, const std::string& name, bool buttonA = false)
{
    return BasicGameControllerSnapshot(identifier, true, name, {{"A", buttonA}, {"B", false}}, {{"LeftStickX", 0.25}});
}

} // namespace

TEST(GameControllerStateTests, SnapshotNormalisesAxesAndLooksUpNamesIgnoringCase)
{
    // Out-of-range axes clamp to -1 or 1, NaN and negative infinity become 0, and an unreported
    // axis such as DPadX reads 0.
    const BasicGameControllerSnapshot snapshot("x", true, "Pad", {{"A", true}, {"DPadUp", false}},
                                               {{"LeftStickX", 2.5},
                                                {"LeftStickY", -7},
                                                {"RightStickX", std::nan("")},
                                                {"RightStickY", -std::numeric_limits<double>::infinity()},
                                                {"LeftTrigger", 0.5}});
    EXPECT_EQ(snapshot.axes.at("LeftStickX"), 1);
    EXPECT_EQ(snapshot.axes.at("LeftStickY"), -1);
    EXPECT_EQ(snapshot.axes.at("RightStickX"), 0);
    EXPECT_EQ(snapshot.axes.at("RightStickY"), 0);
    EXPECT_EQ(snapshot.axis("lefttrigger"), 0.5);
    EXPECT_EQ(snapshot.axis("DPadX"), 0);
    EXPECT_TRUE(snapshot.isButtonDown("a"));
    EXPECT_FALSE(snapshot.isButtonDown("dpadup"));
    EXPECT_FALSE(snapshot.isButtonDown("Y"));
    // Button names are not trimmed, so a trailing space misses A.
    EXPECT_FALSE(snapshot.isButtonDown("A "));
}

TEST(GameControllerStateTests, FreshStateReportsNoController)
{
    BasicGameControllerState state;
    EXPECT_EQ(state.count(), 0);
    EXPECT_EQ(state.activeIndex(), 0);
    EXPECT_EQ(state.lastEventControllerIndex(), 0);
    EXPECT_EQ(state.lastEventControllerName(), "");
    // With no controller, every reader returns the empty snapshot named default, and select and
    // disconnect have nothing to act on.
    EXPECT_EQ(state.snapshot(), BasicGameControllerSnapshot::empty("default"));
    EXPECT_EQ(state.snapshotAt(std::nullopt), BasicGameControllerSnapshot::empty("default"));
    EXPECT_EQ(state.snapshotAt(1), BasicGameControllerSnapshot::empty("default"));
    EXPECT_FALSE(state.select(1));
    EXPECT_EQ(state.disconnect(), BasicGameControllerSnapshot::empty("default"));
    EXPECT_TRUE(state.connectedSnapshots().empty());
}

TEST(GameControllerStateTests, UpdateStoresUnderKeyAndReturnsPrevious)
{
    BasicGameControllerState state;
    // An empty identifier is stored under default; the first update returns the empty snapshot
    // because nothing was stored before.
    const auto first = state.update(pad("", "Nameless"));
    EXPECT_EQ(first, BasicGameControllerSnapshot::empty("default"));
    EXPECT_EQ(state.snapshot().identifier, "default");
    EXPECT_EQ(state.snapshot().name, "Nameless");

    // A second update with the same key replaces the stored snapshot and returns the old one, so
    // count stays 1.
    const auto second = state.update(pad("", "Renamed", true));
    EXPECT_EQ(second.identifier, "default");
    EXPECT_EQ(second.name, "Nameless");
    EXPECT_TRUE(second.isConnected);
    EXPECT_EQ(state.count(), 1);
    EXPECT_EQ(state.lastEventControllerName(), "Renamed");
    EXPECT_EQ(state.lastEventControllerIndex(), 1);
}

TEST(GameControllerStateTests, ArrivalOrderSelectionAndDisconnect)
{
    BasicGameControllerState state;
    state.update(pad("gc-a", "Alpha"));
    state.update(pad("gc-b", "Beta", true));
    EXPECT_EQ(state.count(), 2);
    EXPECT_EQ(state.activeIndex(), 1); // later arrivals do not take over
    EXPECT_EQ(state.snapshotAt(std::nullopt).name, "Alpha");
    EXPECT_EQ(state.snapshotAt(2).name, "Beta");
    // Index 3 is past the two connected controllers and gives the empty snapshot.
    EXPECT_EQ(state.snapshotAt(3), BasicGameControllerSnapshot::empty("default"));
    // The last event is Beta's arrival, at index 2.
    EXPECT_EQ(state.lastEventControllerIndex(), 2);

    // Zero, negative, too-large and maximum indices are all refused and leave controller 1 active.
    for (std::int64_t refused :
         {std::int64_t{0}, std::int64_t{3}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::max()}) {
        EXPECT_FALSE(state.select(refused)) << refused;
        EXPECT_EQ(state.activeIndex(), 1) << refused;
    }
    EXPECT_TRUE(state.select(2));
    EXPECT_EQ(state.activeIndex(), 2);
    EXPECT_EQ(state.snapshot().name, "Beta");
    // nullopt means the active controller, Beta with A down, while index 1 is Alpha with A up.
    EXPECT_TRUE(state.isButtonDown("A", std::nullopt));
    EXPECT_FALSE(state.isButtonDown("A", 1));

    // The removed snapshot is returned as it was stored, still marked connected, and the active
    // index falls back to 1 because Alpha is now the only controller.
    const auto removed = state.disconnect("gc-b");
    EXPECT_TRUE(removed.isConnected);
    EXPECT_EQ(removed.name, "Beta");
    EXPECT_EQ(state.activeIndex(), 1);
    EXPECT_EQ(state.snapshot().name, "Alpha");
    EXPECT_EQ(state.lastEventControllerName(), "Beta");
    EXPECT_EQ(state.lastEventControllerIndex(), 0); // gone from the connected list

    // With no identifier, disconnect removes the active controller, which leaves none and an
    // active index of 0.
    const auto active = state.disconnect();
    EXPECT_EQ(active.name, "Alpha");
    EXPECT_EQ(state.count(), 0);
    EXPECT_EQ(state.activeIndex(), 0);
}

TEST(GameControllerStateTests, DisconnectOfUnknownIdentifierStillRecordsTheEvent)
{
    BasicGameControllerState state;
    state.update(pad("gc-a", "Alpha"));
    // An unknown identifier comes back as an empty snapshot carrying that identifier, and the last
    // event is still overwritten with an empty name and index 0.
    const auto result = state.disconnect("gip-usb-00001234");
    EXPECT_EQ(result, BasicGameControllerSnapshot::empty("gip-usb-00001234"));
    EXPECT_EQ(state.lastEventControllerName(), "");
    EXPECT_EQ(state.lastEventControllerIndex(), 0);
    EXPECT_EQ(state.count(), 1);
}

TEST(GameControllerStateTests, NotConnectedSnapshotsStayStoredButAreNotCounted)
{
    BasicGameControllerState state;
    BasicGameControllerSnapshot idle = pad("gc-a", "Idle");
    idle.isConnected = false;
    // The idle snapshot arrives first and stays the active one, but it is left out of count and
    // out of the one-based numbering.
    state.update(idle);
    state.update(pad("gc-b", "Live"));
    EXPECT_EQ(state.count(), 1);
    // The stored active snapshot is reported as it is; indexed access skips it.
    EXPECT_EQ(state.snapshot().name, "Idle");
    EXPECT_EQ(state.snapshotAt(std::nullopt).name, "Live");
    EXPECT_EQ(state.snapshotAt(1).name, "Live");
    EXPECT_EQ(state.activeIndex(), 1);
}

TEST(GameControllerStateTests, ButtonMappings)
{
    BasicGameControllerState state;
    state.update(pad("gc-a", "Alpha", true));
    // Leading and trailing whitespace, newline included, is trimmed from the logical name before
    // it is stored.
    EXPECT_TRUE(state.setButtonMapping("  Jump \n", "A"));
    EXPECT_EQ(state.buttonMapping("jump"), "A");
    EXPECT_EQ(state.buttonMapping(" jump"), std::nullopt); // lookups are not trimmed
    EXPECT_TRUE(state.isButtonDown("JUMP", std::nullopt));
    // Remapping replaces the entry; B is up, so Jump now reads not pressed.
    EXPECT_TRUE(state.setButtonMapping("jump", "B"));
    EXPECT_FALSE(state.isButtonDown("Jump", std::nullopt));

    const std::string sixtyFour(64, 'x');
    const std::string sixtyFive(65, 'x');
    // 64 repetitions of a three-byte UTF-8 sequence make 192 bytes, which the limit must accept,
    // so the limit does not count bytes.
    const std::string sixtyFourAccented = [] {
        std::string text;
        for (int i = 0; i < 64; ++i) text += "e\xCC\x81"; // one character, three bytes
        return text;
    }();
    struct Case {
        std::string logical, physical;
        bool accepted;
    };
    // Empty or blank logical names, an empty physical name and 65-character names are refused,
    // while exactly 64 characters is accepted.
    const Case cases[] = {
        {"", "A", false},
        {" \t", "A", false},
        {"Fire", "", false},
        {sixtyFive, "A", false},
        {"Fire", sixtyFive, false},
        {sixtyFour, "A", true},
        {sixtyFourAccented, "A", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(state.setButtonMapping(c.logical, c.physical), c.accepted) << c.logical << " -> " << c.physical;
    }
    // Every Fire mapping was refused, so none exists.
    EXPECT_EQ(state.buttonMapping("fire"), std::nullopt);
}

TEST(GameControllerStateTests, ReadersSeeConsistentStoreWhileMonitorsWrite)
{
    auto state = std::make_shared<BasicGameControllerState>();
    std::atomic<bool> stop = false;
    std::atomic<int> inconsistencies = 0;

    // Writer: controllers come and go; each snapshot's button A matches its axis.
    std::thread writer([&] {
        // Five identifiers cycle; every seventh round disconnects the one just updated, and every
        // eleventh round tries to select an index from 1 to 3, which may be refused.
        for (int round = 0; round < 4000; ++round) {
            const std::string identifier = "gc-" + std::to_string(round % 5);
            const bool pressed = round % 2 == 0;
            state->update(BasicGameControllerSnapshot(identifier, true, identifier, {{"A", pressed}},
                                                      {{"LeftStickX", pressed ? 1.0 : -1.0}}));
            if (round % 7 == 0) state->disconnect(identifier);
            if (round % 11 == 0) state->select(round % 3 + 1);
        }
        // Set only after all writes, so the readers keep running until the writer is finished.
        stop = true;
    });
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (!stop) {
                const auto snapshot = state->snapshotAt(std::nullopt);
                // A torn snapshot would show A and LeftStickX disagreeing; results that are not
                // connected are skipped.
                if (snapshot.isConnected && snapshot.isButtonDown("A") != (snapshot.axis("LeftStickX") > 0)) {
                    ++inconsistencies;
                }
                const auto connected = state->connectedSnapshots();
                if (connected.size() > 5) ++inconsistencies;
                const auto active = state->activeIndex();
                if (active < 0 || active > 5) ++inconsistencies;
                // Readers also write mappings, so setButtonMapping and isButtonDown race with the
                // writer too.
                state->setButtonMapping("Jump", "A");
                (void)state->isButtonDown("Jump", 1);
            }
        });
    }
    writer.join();
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(inconsistencies.load(), 0);
    // Only five identifiers are used, so more than five connected would mean duplicated keys.
    EXPECT_LE(state->count(), 5);
}
