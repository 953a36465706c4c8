// Progress panels and context menus that outlive one request, and who may touch them.
#include "NativeUI/NativeProgressPanelController.hpp"
#include "NativeUITestSupport.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include <future>
#include <regex>

using namespace NativeUITest;

namespace {

// The sessions tests expect this text for an unknown identifier and for a namespace other than the
// opener's.
const std::string invalidSession = "The progress session does not exist or belongs to another native library.";
// Context-menu lookups use this text both for a menu that is not there and for one owned by
// another library.
const std::string invalidMenu = "The context menu does not exist or belongs to another native library.";

// Performs a real begin with message "Starting" and decodes the reply to get the new session
// identifier.
std::string begin(const std::string& nameSpace, const std::string& title = "Copying", bool indeterminate = false,
                  double value = 0.25)
{
    const auto reply = ORVOrvantaNativeUI::perform(
        "native-ui.progress", "begin",
        payload(ORVOSNativeUIProgressBeginPayload{title, "Starting", indeterminate, value}), nameSpace);
    return ORVOSWire::decode<ORVOSNativeUIProgressBeginResult>(reply).identifier;
}

// A field left as nullopt is left out of the update. BeginUpdateAndEndAPanel shows that an omitted
// field leaves that part of the panel unchanged.
std::vector<std::uint8_t> update(const std::string& identifier, std::optional<std::string> message,
                                 std::optional<double> value, std::optional<bool> indeterminate)
{
    return payload(ORVOSNativeUIProgressUpdatePayload{identifier, std::move(message), value, indeterminate});
}

std::vector<std::uint8_t> end(const std::string& identifier)
{
    return payload(ORVOSNativeUIProgressEndPayload{identifier});
}

// progressPanel returns null for a closed or unknown session. Checking it first lets cleanup end
// only live panels instead of hitting the session error. Leaving panels open would count against
// the sixteen-panel limit of the application.
void endIfOpen(const std::string& identifier, const std::string& nameSpace)
{
    if (ORVOrvantaNativeUI::progressPanel(identifier)) {
        ORVOrvantaNativeUI::perform("native-ui.progress", "end", end(identifier), nameSpace);
    }
}

// One enabled item "cut" and the title "Edit" by default. Only the identifier and namespace vary
// between registrations.
std::vector<std::uint8_t> registration(const std::string& identifier, const std::string& title = "Edit")
{
    return payload(ORVOSNativeUIContextMenuRegistration{identifier, title, {{"cut", "Cut", true}}});
}

std::vector<std::uint8_t> menuReference(const std::string& identifier)
{
    return payload(ORVOSNativeUIContextMenuIdentifier{identifier});
}

} // namespace

TEST(NativeUIProgress, BeginUpdateAndEndAPanel)
{
    // The panel starts busy with a stored value of 0.25, which the updates below change.
    const std::string identifier = begin("Acme", "Copying", true, 0.25);
    // Identifiers are lowercase hex in groups of 8-4-4-4-12.
    EXPECT_TRUE(
        std::regex_match(identifier, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")))
        << identifier;
    NativeProgressPanelController* panel = ORVOrvantaNativeUI::progressPanel(identifier);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->isModal());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Copying"));
    EXPECT_EQ(panel->findChild<QLabel*>("requestedBy")->text(), QStringLiteral("Requested by Acme"));
    auto* indicator = panel->findChild<QProgressBar*>();
    // A QProgressBar with a maximum of 0 shows the busy animation instead of a fill.
    EXPECT_EQ(indicator->maximum(), 0) << "busy";

    // A value makes a busy panel determinate.
    EXPECT_EQ(
        text(ORVOrvantaNativeUI::perform("native-ui.progress", "update", update(identifier, {}, 0.5, {}), "Acme")),
        "{}");
    EXPECT_FALSE(panel->isIndeterminate());
    // Values map onto a scale of 1000, so 0.5 becomes 500.
    EXPECT_EQ(indicator->maximum(), 1000);
    EXPECT_EQ(indicator->value(), 500);
    // A message alone changes nothing else.
    ORVOrvantaNativeUI::perform("native-ui.progress", "update", update(identifier, "Half way", {}, {}), "Acme");
    EXPECT_EQ(panel->message(), QStringLiteral("Half way"));
    EXPECT_EQ(indicator->value(), 500);
    // Value and busy together: busy, the value kept.
    ORVOrvantaNativeUI::perform("native-ui.progress", "update", update(identifier, {}, 0.75, true), "Acme");
    EXPECT_TRUE(panel->isIndeterminate());
    // Setting busy keeps the value while the bar returns to the busy state with a maximum of 0.
    EXPECT_EQ(panel->value(), 0.75);
    EXPECT_EQ(indicator->maximum(), 0);

    // Capability and operation match regardless of case here too.
    EXPECT_TRUE(ORVOrvantaNativeUI::isProgressContinuation("NATIVE-UI.PROGRESS", "End", end(identifier), "Acme"));
    EXPECT_EQ(ORVOrvantaNativeUI::consentDetail("native-ui.progress", "end", end(identifier), "Acme"),
              "Close a progress panel previously opened by this library.");
    EXPECT_EQ(text(ORVOrvantaNativeUI::perform("native-ui.progress", "end", end(identifier), "Acme")), "{}");
    EXPECT_EQ(ORVOrvantaNativeUI::progressPanel(identifier), nullptr);
    // After end the session is gone, so a second end gets the session error.
    EXPECT_EQ(failure([&] { ORVOrvantaNativeUI::perform("native-ui.progress", "end", end(identifier), "Acme"); }),
              invalidSession);
}

TEST(NativeUIProgress, OnlyTheOpeningLibraryContinuesItsPanel)
{
    const std::string identifier = begin("Acme");
    const auto change = update(identifier, "x", {}, {});
    // The namespace must match exactly: another case of "acme" or a trailing space is a stranger.
    for (const char* stranger : {"Other", "acme", "Acme "}) {
        EXPECT_EQ(failure([&] {
                      ORVOrvantaNativeUI::isProgressContinuation("native-ui.progress", "update", change, stranger);
                  }),
                  invalidSession)
            << stranger;
        EXPECT_EQ(failure([&] { ORVOrvantaNativeUI::perform("native-ui.progress", "end", end(identifier), stranger); }),
                  invalidSession)
            << stranger;
    }
    EXPECT_TRUE(ORVOrvantaNativeUI::isProgressContinuation("native-ui.progress", "update", change, "Acme"));
    EXPECT_EQ(ORVOrvantaNativeUI::consentDetail("native-ui.progress", "update", change, "Acme"),
              "Update a progress panel previously opened by this library.");
    // Other requests are never continuations, whatever their payload.
    EXPECT_FALSE(ORVOrvantaNativeUI::isProgressContinuation("native-ui.progress", "begin", bytes("not json"), "Acme"));
    EXPECT_FALSE(ORVOrvantaNativeUI::isProgressContinuation("native-ui.window", "update", change, "Acme"));
    // An end without an identifier throws the field error instead of returning false.
    EXPECT_EQ(
        failure([&] { ORVOrvantaNativeUI::isProgressContinuation("native-ui.progress", "end", bytes("{}"), "Acme"); }),
        "The native UI request contains invalid or out-of-range fields.");
    endIfOpen(identifier, "Acme");
}

TEST(NativeUIProgress, SixteenPanelsAtMostAndTheUserMayCloseOne)
{
    std::vector<std::pair<std::string, std::string>> open;
    for (int index = 0; index < 16; ++index) {
        // Two libraries share the sixteen panels, so the limit is counted for the whole
        // application, not per library.
        const std::string library = index % 2 ? "Odd" : "Even";
        open.emplace_back(begin(library), library);
    }
    EXPECT_EQ(failure([&] { begin("Third"); }),
              "This application already has the maximum number of active progress panels.");

    // The user closes one with the close control: its session is gone and a new one fits.
    const auto [closed, owner] = open[3];
    ORVOrvantaNativeUI::progressPanel(closed)->close();
    // Processing events lets the panel's close handling run, which removes the session before the
    // checks below.
    QApplication::processEvents();
    EXPECT_EQ(ORVOrvantaNativeUI::progressPanel(closed), nullptr);
    EXPECT_EQ(failure([&] { ORVOrvantaNativeUI::perform("native-ui.progress", "end", end(closed), owner); }),
              invalidSession);
    // Stops tracking the closed panel. endIfOpen would skip it anyway.
    open.erase(open.begin() + 3);
    open.emplace_back(begin("Third"), "Third");
    for (const auto& [identifier, library] : open) {
        endIfOpen(identifier, library);
    }
}

TEST(NativeUIProgress, RequestsFromAnotherThreadRunOnTheGuiThread)
{
    // qWaitFor keeps processing events while it polls, so the GUI thread stays free to run work
    // posted to it. The wait is capped at 30 seconds.
    auto opened = std::async(std::launch::async, [] { return begin("Worker"); });
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return opened.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
    const std::string identifier = opened.get();
    ASSERT_NE(ORVOrvantaNativeUI::progressPanel(identifier), nullptr);
    // The panel is created with the GUI thread's affinity even though begin ran on a worker
    // thread.
    EXPECT_EQ(ORVOrvantaNativeUI::progressPanel(identifier)->thread(), QApplication::instance()->thread());

    // The continuation check from a worker thread with the wrong namespace "x" still reaches the
    // session store and is refused.
    auto refused = std::async(std::launch::async, [&] {
        return failure(
            [&] { ORVOrvantaNativeUI::isProgressContinuation("native-ui.progress", "end", end(identifier), "x"); });
    });
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return refused.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
    EXPECT_EQ(refused.get(), invalidSession);
    endIfOpen(identifier, "Worker");
}

TEST(NativeUIContextMenus, RegisterFindAndUnregisterByOwner)
{
    // Register replies with a JSON text object, not the empty object that progress replies use.
    EXPECT_EQ(text(ORVOrvantaNativeUI::perform("native-ui.context-menu", "register", registration("Menu"), "Owner")),
              R"({"text":"Context menu registered."})");
    // Keys ignore letter case of both namespace and identifier.
    EXPECT_EQ(ORVOrvantaNativeUI::consentDetail("native-ui.context-menu", "show", menuReference("menu"), "Owner"),
              "Display the registered context menu \u2018menu\u2019 for library \u2018Owner\u2019.");
    // consentDetail finds "Menu" of "Owner" even as "MENU" and "owner", and its sentence echoes
    // the request's spelling.
    EXPECT_EQ(ORVOrvantaNativeUI::consentDetail("native-ui.context-menu", "unregister", menuReference("MENU"), "owner"),
              "Unregister the context menu \u2018MENU\u2019 owned by library \u2018owner\u2019.");
    // Performing asks for the namespace exactly as registered.
    EXPECT_EQ(failure([&] {
                  // perform needs the namespace exactly as registered, even though the identifier
                  // itself still matches regardless of case.
                  ORVOrvantaNativeUI::perform("native-ui.context-menu", "unregister", menuReference("menu"), "owner");
              }),
              invalidMenu);
    EXPECT_EQ(failure([&] {
                  ORVOrvantaNativeUI::perform("native-ui.context-menu", "show", menuReference("menu"), "Stranger");
              }),
              invalidMenu);
    EXPECT_EQ(failure([&] {
                  ORVOrvantaNativeUI::consentDetail("native-ui.context-menu", "show", menuReference("menu"),
                                                    "Stranger");
              }),
              invalidMenu);
    // A malformed id such as "1menu" gets the missing-menu text here, not the invalid-field text.
    EXPECT_EQ(failure([&] {
                  ORVOrvantaNativeUI::consentDetail("native-ui.context-menu", "show", menuReference("1menu"), "Owner");
              }),
              invalidMenu);
    EXPECT_EQ(text(ORVOrvantaNativeUI::perform("native-ui.context-menu", "unregister", menuReference("mEnU"), "Owner")),
              R"({"text":"Context menu unregistered."})");
    // The earlier "mEnU" unregister removed the menu, so this one finds nothing.
    EXPECT_EQ(failure([&] {
                  ORVOrvantaNativeUI::perform("native-ui.context-menu", "unregister", menuReference("menu"), "Owner");
              }),
              invalidMenu);
}

TEST(NativeUIContextMenus, ThirtyTwoPerLibraryAndOneHundredTwentyEightInAll)
{
    const std::string tooMany = "This library has reached the maximum number of registered context menus.";
    // Fills "Busy" to its per-library limit of 32.
    for (int index = 0; index < 32; ++index) {
        ORVOrvantaNativeUI::perform("native-ui.context-menu", "register", registration("m" + std::to_string(index)),
                                    "Busy");
    }
    EXPECT_EQ(failure([&] {
                  ORVOrvantaNativeUI::perform("native-ui.context-menu", "register", registration("m32"), "Busy");
              }),
              tooMany);
    // Re-registering replaces title and items.
    EXPECT_EQ(failure([&] {
                  // "M5" matches the existing "m5" regardless of case, so it replaces that entry
                  // and does not count as a 33rd.
                  ORVOrvantaNativeUI::perform("native-ui.context-menu", "register", registration("M5", "New"), "Busy");
              }),
              "no error");

    // Three more libraries fill the application to 128.
    for (const std::string library : {"Fill1", "Fill2", "Fill3"}) {
        // Three more libraries with 32 menus each bring the total to 4 × 32 = 128.
        for (int index = 0; index < 32; ++index) {
            ORVOrvantaNativeUI::perform("native-ui.context-menu", "register", registration("m" + std::to_string(index)),
                                        library);
        }
    }
    // "Fresh" owns no menus yet, so this refusal comes from the total of 128.
    EXPECT_EQ(failure([&] {
                  ORVOrvantaNativeUI::perform("native-ui.context-menu", "register", registration("m0"), "Fresh");
              }),
              tooMany);
    // Unregisters every menu so that the final registration and other tests start with an empty
    // store.
    for (const std::string library : {"Busy", "Fill1", "Fill2", "Fill3"}) {
        for (int index = 0; index < 32; ++index) {
            ORVOrvantaNativeUI::perform("native-ui.context-menu", "unregister",
                                        menuReference("m" + std::to_string(index)), library);
        }
    }
    // With the store emptied, the same registration that failed above now fits.
    EXPECT_EQ(failure([&] {
                  ORVOrvantaNativeUI::perform("native-ui.context-menu", "register", registration("m0"), "Fresh");
              }),
              "no error");
    ORVOrvantaNativeUI::perform("native-ui.context-menu", "unregister", menuReference("m0"), "Fresh");
}
