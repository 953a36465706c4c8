/*
 * Drives a sized, shown GraphicsInputCaptureView with synthetic Qt mouse, key, wheel and focus
 * events and checks the BasicGraphicsInputEvent values it hands to onEvent. The fixture records
 * every event into a vector and clears it after the window is exposed, so each test sees only its
 * own input. The tests cover several things: the mapping from widget pixels to logical
 * coordinates, the event order of a double click, button names, when key text is withheld,
 * modifier reporting with left and right sides, and how the wheel reports its delta.
 */
#include "Run/GraphicsInputCaptureView.hpp"
#include "RunTestSupport.hpp"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

using namespace RunTestSupport;
using Input = BasicGraphicsInputEvent;

namespace {

struct InputCaptureTest : ::testing::Test {
    GraphicsInputCaptureView view;
    std::vector<Input> events;

    void SetUp() override
    {
        // The widget is twice as wide as the logical area and exactly as tall, so the logical
        // picture cannot simply stretch to fill it; the positions below show where it lands.
        view.resize(1280, 480);
        view.logicalWidth = 640;
        view.logicalHeight = 480;
        // Captures this fixture, so a view that borrows this callback still reports into the same
        // vector.
        view.onEvent = [this](const Input& event) { events.push_back(event); };
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // Showing the window can itself emit events, such as focus changes, and they must not
        // count towards any test's expectations.
        events.clear();
    }
    void key(QEvent::Type type, int keyCode, Qt::KeyboardModifiers modifiers, const QString& text, quint32 keysym = 0,
             bool autoRepeat = false)
    {
        QKeyEvent event(type, keyCode, modifiers, 0, keysym, 0, text, autoRepeat);
        QCoreApplication::sendEvent(&view, &event);
    }
};

// Scale is min(1280/640, 480/480) = 1, and the 640-wide content is centred, giving an offset of
// (1280 − 640) / 2 = 320. So x = 320 maps to 0 and x = 100 maps to −220, which lies outside the
// picture but is still reported rather than clamped.
TEST_F(InputCaptureTest, PositionsAreLogicalWithATopLeftOriginAndUnclamped)
{
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(320, 0));
    QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, QPoint(100, 240));
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0], Input::mouseDown(0, 0, "left"));
    EXPECT_EQ(events[1], Input::mouseUp(0, 0, "left"));
    EXPECT_EQ(events[2], Input::mouseDown(-220, 240, "right"));
    // With a 1 × 1 area the scale is min(1280, 480) = 480 and the offset is (1280 − 480) / 2 =
    // 400, so x = 640 maps to (640 − 400) / 480 = 0.5.
    view.logicalWidth = 0;
    view.logicalHeight = 0; // treated as 1 × 1
    const auto p = view.logicalPoint(QPointF(640, 240));
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->first, 0.5);
}

TEST_F(InputCaptureTest, AViewWithoutSizeSendsNoPositionsButStillKeys)
{
    QWidget parent;
    GraphicsInputCaptureView zero(&parent);
    // A zero width means there is no logical mapping, so the press yields no mouse event, while
    // key and text events still arrive.
    zero.setGeometry(0, 0, 0, 480);
    zero.onEvent = view.onEvent;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 0), QPointF(0, 0), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&zero, &press);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QCoreApplication::sendEvent(&zero, &space);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], Input::keyDown("Space"));
    EXPECT_EQ(events[1], Input::textInput(" "));
}

// A single DblClick event expands into two events, a mouse-down followed by a double-click. The
// window-system sequence of four events therefore yields five, and x = 330 maps to logical 330 −
// 320 = 10.
TEST_F(InputCaptureTest, ADoubleClickIsDownUpDownDoubleClickUp)
{
    // The order in which the window system delivers a double click.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                    QEvent::MouseButtonRelease}) {
        // Release events carry no held buttons, while press and double-click events carry the left
        // button.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(330, 10), view.mapToGlobal(QPointF(330, 10)), Qt::LeftButton, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    }
    std::vector<std::string> names;
    for (const Input& event : events)
        names.emplace_back(std::visit(
            [](const auto& e) {
                using T = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<T, Input::MouseDown>)
                    return "down";
                else if constexpr (std::is_same_v<T, Input::MouseUp>)
                    return "up";
                else if constexpr (std::is_same_v<T, Input::MouseDoubleClick>)
                    return "double";
                else
                    return "other";
            },
            event.value));
    EXPECT_EQ(names, (std::vector<std::string>{"down", "up", "down", "double", "up"}));
    EXPECT_EQ(events[3], Input::mouseDoubleClick(10, 10, "left"));
}

// Back and Forward take the x1 and x2 names, and buttons beyond them are numbered, as ExtraButton3
// giving "button5" shows.
TEST_F(InputCaptureTest, ButtonNames)
{
    EXPECT_EQ(GraphicsInputCaptureView::mouseButtonName(Qt::MiddleButton), "middle");
    EXPECT_EQ(GraphicsInputCaptureView::mouseButtonName(Qt::BackButton), "x1");
    EXPECT_EQ(GraphicsInputCaptureView::mouseButtonName(Qt::ForwardButton), "x2");
    EXPECT_EQ(GraphicsInputCaptureView::mouseButtonName(Qt::ExtraButton3), "button5");
}

TEST_F(InputCaptureTest, KeysTextAndTheirExclusions)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        std::vector<Input> expected;
    };
    // Text is reported only for printable input typed without Control or Meta, and the key name
    // ignores the case of the letter. Keypad Enter is named Return, and control characters such as
    // carriage return, tab, escape and backspace produce no text event.
    const Case cases[] = {
        {Qt::Key_A, Qt::ShiftModifier, "A", {Input::keyDown("a"), Input::textInput("A")}},
        {Qt::Key_A, Qt::ControlModifier, "\x01", {Input::keyDown("a")}},
        {Qt::Key_A, Qt::MetaModifier, "a", {Input::keyDown("a")}},
        {Qt::Key_Return, Qt::NoModifier, "\r", {Input::keyDown("Return")}},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", {Input::keyDown("Return")}},
        {Qt::Key_Tab, Qt::NoModifier, "\t", {Input::keyDown("Tab")}},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", {Input::keyDown("Escape")}},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", {Input::keyDown("Backspace")}},
        {Qt::Key_Left, Qt::NoModifier, "", {Input::keyDown("Left")}},
        {Qt::Key_F12, Qt::NoModifier, "", {Input::keyDown("F12")}},
        {Qt::Key_unknown, Qt::NoModifier, QString(QChar(0xE000)), {Input::keyDown("\xEE\x80\x80")}},
        {Qt::Key_Eacute, Qt::NoModifier, "é", {Input::keyDown("é"), Input::textInput("é")}},
    };
    for (const Case& c : cases) {
        events.clear();
        key(QEvent::KeyPress, c.key, c.modifiers, c.text);
        EXPECT_EQ(events, c.expected) << c.text.toStdString();
    }
    events.clear();
    // An auto-repeat release is dropped, an auto-repeat press becomes keyRepeat, and only the
    // final plain release produces keyUp.
    key(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier, "", 0, true);
    key(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, "", 0, true);
    key(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier, "");
    EXPECT_EQ(events, (std::vector<Input>{Input::keyRepeat("Up"), Input::keyUp("Up")}));
}

TEST_F(InputCaptureTest, ModifierKeysNameTheirSideAndReleasingSendsKeyUp)
{
    // The keysym, not the Qt key code, decides which side's name is used; right Shift is reported
    // as "RightShift" and left Shift as plain "Shift".
    constexpr quint32 shiftL = 0xffe1, shiftR = 0xffe2, controlL = 0xffe3;
    key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, "", shiftR);
    key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, "", shiftL);
    key(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, "", shiftR);
    key(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, "", shiftL);
    key(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, "", controlL);
    key(QEvent::KeyPress, Qt::Key_Alt, Qt::ControlModifier, "", 0xffe9);
    key(QEvent::KeyPress, Qt::Key_Meta, Qt::ControlModifier | Qt::AltModifier, "", 0xffe7);
    // Each modifier key is preceded by a flags event that already reflects the state after that
    // key, even though the Qt modifiers sent with it describe the state before. Shift stays set
    // until both sides are released, and the flag names are listed in alphabetical order.
    const std::vector<Input> expected{
        Input::modifierFlagsChanged({"Shift"}),
        Input::keyDown("RightShift"),
        Input::modifierFlagsChanged({"Shift"}),
        Input::keyDown("Shift"),
        Input::modifierFlagsChanged({"Shift"}),
        Input::keyUp("RightShift"),
        Input::modifierFlagsChanged({}),
        Input::keyUp("Shift"),
        Input::modifierFlagsChanged({"Control"}),
        Input::keyDown("Control"),
        Input::modifierFlagsChanged({"Control", "Option"}),
        Input::keyDown("Option"),
        Input::modifierFlagsChanged({"Command", "Control", "Option"}),
        Input::keyDown("Command"),
    };
    EXPECT_EQ(events, expected);
}

TEST_F(InputCaptureTest, WheelUsesPixelsElseNotches)
{
    // A pixel delta is null here, so the angle delta is converted to notches: −240 / 120 = −2.
    QWheelEvent notches(QPointF(320, 0), view.mapToGlobal(QPointF(320, 0)), QPoint(), QPoint(0, -240), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &notches);
    // When a pixel delta is present it is reported as it stands, and the angle delta is ignored.
    QWheelEvent pixels(QPointF(320, 0), view.mapToGlobal(QPointF(320, 0)), QPoint(3, 7), QPoint(0, 120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &pixels);
    EXPECT_EQ(events, (std::vector<Input>{Input::scrollWheel(0, 0, 0, -2), Input::scrollWheel(0, 0, 3, 7)}));
}

TEST_F(InputCaptureTest, LosingFocusIsReported)
{
    // The click is what gives the view keyboard focus, so that clearing it afterwards produces
    // exactly one focusLost event.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(320, 0));
    ASSERT_TRUE(view.hasFocus());
    events.clear();
    view.clearFocus();
    EXPECT_EQ(events, std::vector<Input>{Input::focusLost()});
}

} // namespace
