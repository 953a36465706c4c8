// The share picker on the offscreen platform: its checks, its window and anchor, and one of its
// ways of passing the text on.
#include "Capabilities/ORVOSSystemRecords.hpp"
#include "CapabilityBroker/ORVDesktopCapabilities.hpp"
#include "CapabilityBroker/ORVSharingCapability.hpp"
#include "NativeUI/NativeUITestSupport.hpp"

#include <QAction>
#include <QClipboard>
#include <QMainWindow>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace ORVOrvantaOSCapabilityBroker;

// Encodes a share request whose only content is the text.
std::vector<std::uint8_t> share(const std::string& text)
{
    return ORVOSWire::encode(ORVOSCapabilitySharePayload{text});
}

// Same conversion as in the notification tests: the exception text, or "no error".
std::string outcome(const std::function<void()>& request)
{
    try {
        request();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

} // namespace

// The share text must be 1 to 16384 bytes long. JSON without the text member is rejected the same
// way.
TEST(SharingSheet, TheTextMustHoldOneTo16384Bytes)
{
    const std::string invalid =
        "[ORVOS:invalid-payload] The capability payload is malformed or exceeds the operation-specific limit.";
    const std::pair<std::vector<std::uint8_t>, std::string> cases[] = {
        {share("x"), "no error"},
        {share(std::string(16384, 's')), "no error"},
        {share(""), invalid},
        {share(std::string(16385, 's')), invalid},
        {NativeUITest::bytes(R"({"title":"x"})"), invalid},
    };
    for (const auto& [request, expected] : cases)
        EXPECT_EQ(outcome([&] { checkDesktopPayload("sharing.sheet", "show", request); }), expected);
}

TEST(SharingSheet, NeedsAWindow)
{
    // With every window hidden and no active window left, showing the sheet fails as unavailable
    // instead of opening an unparented picker.
    NativeUITest::hideAllWindows();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }, 10000));
    EXPECT_EQ(outcome([] { performDesktop("sharing.sheet", "show", share("hello"), "Share"); }),
              "[ORVOS:unavailable] The native share sheet requires an active application window.");
}

TEST(SharingSheet, HangsFromAPointAtTheWindowCentreAndReplacesTheLastOne)
{
    QMainWindow window;
    window.setGeometry(50, 70, 400, 300);
    window.show();
    window.activateWindow();
    // Waits for activation, because the share sheet needs an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 10000));

    const auto reply = performDesktop("sharing.sheet", "show", share("first"), "Share");
    EXPECT_EQ(std::string(reply.begin(), reply.end()), R"({"text":"Linux share sheet presented."})");
    // A `QPointer` becomes null when its widget is destroyed. That is how the check further down
    // sees the first anchor go.
    const QPointer<QWidget> firstAnchor = lastShareAnchor();
    ASSERT_TRUE(firstAnchor);
    EXPECT_EQ(firstAnchor->parentWidget(), &window);
    // The anchor is a 1×1 child of the window at its local centre, (200, 150) for a 400×300
    // window.
    EXPECT_EQ(firstAnchor->geometry(), QRect(window.rect().center(), QSize(1, 1)));
    ASSERT_TRUE(lastSharePicker());
    ASSERT_TRUE(QTest::qWaitFor([] { return lastSharePicker()->isVisible(); }, 10000));
    // The picker's top-left sits one pixel below the anchor's origin, that is, at the anchor's
    // bottom edge, in global coordinates.
    EXPECT_EQ(lastSharePicker()->pos(), firstAnchor->mapToGlobal(QPoint(0, 1)));
    QStringList services;
    for (QAction* action : lastSharePicker()->actions()) services << action->text();
    // The services are offered in this order, and Copy is the first action.
    EXPECT_EQ(services, (QStringList{QStringLiteral("Copy"), QStringLiteral("Email")}));

    performDesktop("sharing.sheet", "show", share("second"), "Share");
    // After pending events are processed, the first anchor must be gone, so a second show replaces
    // the previous anchor.
    QApplication::processEvents();
    EXPECT_FALSE(firstAnchor);
    ASSERT_TRUE(lastShareAnchor());
    // Triggering Copy puts "second" on the clipboard, so the current picker carries the latest
    // request's text.
    lastSharePicker()->actions().first()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("second"));
    // Closed so that the picker does not linger into later tests.
    lastSharePicker()->close();
}
