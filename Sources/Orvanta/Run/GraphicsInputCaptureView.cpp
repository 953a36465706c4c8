/*
 * Turns Qt input on a transparent overlay into BasicGraphicsInputEvent values handed to onEvent.
 * Pointer events go through sendAt, which maps view coordinates into the canvas's logical space
 * with a uniform fit-and-centre scale and drops the event when the view has no usable size. Keys
 * are named from a fixed table or from their character. Modifier keys are tracked in
 * heldModifierKeys_ with a left or right form, and each modifier change reports the held set
 * before the key event itself. Losing widget focus or application activation reports focus loss.
 */
#include "Run/GraphicsInputCaptureView.hpp"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <array>
#include <bit>

namespace {

// One row of the key table: a Qt key code and the name the program receives.
struct KeyNameRow {
    int key;
    const char* name;
};

// Searched in order, first match wins; Return and Enter, and Tab and Backtab, share names, so the
// program cannot tell them apart.
constexpr std::array<KeyNameRow, 28> keyNameTable{{
    {Qt::Key_Return, "Return"}, {Qt::Key_Enter, "Return"}, {Qt::Key_Tab, "Tab"},
    {Qt::Key_Backtab, "Tab"},   {Qt::Key_Space, "Space"},  {Qt::Key_Backspace, "Backspace"},
    {Qt::Key_Escape, "Escape"}, {Qt::Key_Home, "Home"},    {Qt::Key_PageUp, "PageUp"},
    {Qt::Key_Delete, "Delete"}, {Qt::Key_End, "End"},      {Qt::Key_PageDown, "PageDown"},
    {Qt::Key_Left, "Left"},     {Qt::Key_Right, "Right"},  {Qt::Key_Down, "Down"},
    {Qt::Key_Up, "Up"},         {Qt::Key_F1, "F1"},        {Qt::Key_F2, "F2"},
    {Qt::Key_F3, "F3"},         {Qt::Key_F4, "F4"},        {Qt::Key_F5, "F5"},
    {Qt::Key_F6, "F6"},         {Qt::Key_F7, "F7"},        {Qt::Key_F8, "F8"},
    {Qt::Key_F9, "F9"},         {Qt::Key_F10, "F10"},      {Qt::Key_F11, "F11"},
    {Qt::Key_F12, "F12"},
}};

// X11 keysyms of the right-hand modifier keys.
constexpr quint32 keysymShiftR = 0xffe2;
constexpr quint32 keysymControlR = 0xffe4;
constexpr quint32 keysymMetaR = 0xffe8;
constexpr quint32 keysymAltR = 0xffea;
constexpr quint32 keysymSuperR = 0xffec;

// The modifier a key names ("Shift", "Control", "Option", "Command"), or nothing.
const char* modifierOfKey(int key)
{
    // Alt and AltGr both become Option, and Meta and both Super keys become Command; any other key
    // gives nullptr, which handleModifierKey treats as not a modifier.
    switch (key) {
    case Qt::Key_Shift: return "Shift";
    case Qt::Key_Control: return "Control";
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return "Option";
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return "Command";
    default: return nullptr;
    }
}

bool isRightHandKey(const QKeyEvent& event)
{
    // Qt gives no side for most modifier keys, so the native keysym is compared; AltGr and Super_R
    // count as right-hand from the Qt key alone.
    const quint32 keysym = event.nativeVirtualKey();
    return event.key() == Qt::Key_Super_R || event.key() == Qt::Key_AltGr || keysym == keysymShiftR ||
        keysym == keysymControlR || keysym == keysymMetaR || keysym == keysymAltR || keysym == keysymSuperR;
}

// Strips the side, so the reported set names each modifier once: RightShift becomes Shift, and
// Shift stays Shift.
std::string modifierFromKeyName(const std::string& name) { return name.starts_with("Right") ? name.substr(5) : name; }

// Only printable text reaches the program: no control, private-use or unassigned characters.
bool isPrintable(const QString& text)
{
    // Every code point is checked, so one control character rejects the whole text.
    for (const char32_t codePoint : text.toUcs4()) {
        switch (QChar::category(codePoint)) {
        case QChar::Other_Control:
        case QChar::Other_PrivateUse:
        case QChar::Other_Surrogate:
        case QChar::Other_NotAssigned: return false;
        default: break;
        }
    }
    return true;
}

} // namespace

GraphicsInputCaptureView::GraphicsInputCaptureView(QWidget* parent) : QWidget(parent)
{
    // Transparent and without a system background, so the canvas view below shows through.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Program graphics input"));
    // Any state other than active sends focus loss; heldModifierKeys_ is not cleared here.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) send(BasicGraphicsInputEvent::focusLost());
    });
}

void GraphicsInputCaptureView::send(BasicGraphicsInputEvent event)
{
    // Events are dropped while no handler is set.
    if (onEvent) onEvent(event);
}

std::optional<std::pair<double, double>> GraphicsInputCaptureView::logicalPoint(QPointF viewPoint) const
{
    // Sizes below 1 are raised to 1 so the division cannot be by zero. Example: a 1280 by 720 view
    // over 640 by 480 gives scale 1.5, offset x 160 and y 0, so view point (160, 0) maps to (0,
    // 0).
    const double lw = std::max(logicalWidth, 1.0);
    const double lh = std::max(logicalHeight, 1.0);
    const double scale = std::min(width() / lw, height() / lh);
    // Written as not greater than zero so that a NaN scale also fails, as does a view with zero
    // width or height.
    if (!(scale > 0)) return std::nullopt;
    const double offsetX = (width() - lw * scale) * 0.5;
    const double offsetY = (height() - lh * scale) * 0.5;
    return std::make_pair((viewPoint.x() - offsetX) / scale, (viewPoint.y() - offsetY) / scale);
}

void GraphicsInputCaptureView::sendAt(QPointF viewPoint,
                                      const std::function<BasicGraphicsInputEvent(double, double)>& make)
{
    // The event factory is called only when a point exists.
    if (const auto p = logicalPoint(viewPoint)) send(make(p->first, p->second));
}

std::string GraphicsInputCaptureView::mouseButtonName(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return "left";
    case Qt::RightButton: return "right";
    case Qt::MiddleButton: return "middle";
    case Qt::BackButton: return "x1";
    case Qt::ForwardButton: return "x2";
    default:
        // Qt numbers its buttons as bits: the sixth button (number 5) is bit 5.
        return "button" + std::to_string(std::countr_zero(static_cast<unsigned>(button)));
    }
}

std::string GraphicsInputCaptureView::keyName(const QKeyEvent& event)
{
    // The 28 rows are searched before the character fallback, so named keys win over their
    // characters.
    for (const KeyNameRow& row : keyNameTable) {
        if (row.key == event.key()) return row.name;
    }
    const int key = event.key();
    // Codes below Key_Escape are Unicode characters; Qt reports letters in upper case whether or
    // not Shift is held, so lower-casing gives "a" for the A key either way.
    if (key > 0 && key < Qt::Key_Escape && key != Qt::Key_unknown)
        return QString(QString::fromUcs4(reinterpret_cast<const char32_t*>(&key), 1)).toLower().toStdString();
    // Anything else falls back to the event's text, which may be empty.
    return event.text().toStdString();
}

void GraphicsInputCaptureView::mousePressEvent(QMouseEvent* event)
{
    // A click takes keyboard focus, so key events follow it.
    setFocus(Qt::MouseFocusReason);
    const std::string button = mouseButtonName(event->button());
    sendAt(event->position(), [&](double x, double y) { return BasicGraphicsInputEvent::mouseDown(x, y, button); });
    event->accept();
}

void GraphicsInputCaptureView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends press, release, double-click, release: the second press is this event.
    setFocus(Qt::MouseFocusReason);
    const std::string button = mouseButtonName(event->button());
    // The mouse-down comes first so the program sees the same down and up pairs as for the first
    // click, then the double-click.
    sendAt(event->position(), [&](double x, double y) { return BasicGraphicsInputEvent::mouseDown(x, y, button); });
    sendAt(event->position(),
           [&](double x, double y) { return BasicGraphicsInputEvent::mouseDoubleClick(x, y, button); });
    event->accept();
}

void GraphicsInputCaptureView::mouseReleaseEvent(QMouseEvent* event)
{
    const std::string button = mouseButtonName(event->button());
    sendAt(event->position(), [&](double x, double y) { return BasicGraphicsInputEvent::mouseUp(x, y, button); });
    event->accept();
}

void GraphicsInputCaptureView::mouseMoveEvent(QMouseEvent* event)
{
    // Sent for every move, with or without a button held, because mouse tracking is on.
    sendAt(event->position(), [](double x, double y) { return BasicGraphicsInputEvent::mouseMove(x, y); });
}

void GraphicsInputCaptureView::enterEvent(QEnterEvent* event)
{
    sendAt(event->position(), [](double x, double y) { return BasicGraphicsInputEvent::mouseEnter(x, y); });
}

void GraphicsInputCaptureView::leaveEvent(QEvent*)
{
    // Leave events carry no position, so the current cursor position is mapped into the view.
    sendAt(mapFromGlobal(QCursor::pos()), [](double x, double y) { return BasicGraphicsInputEvent::mouseExit(x, y); });
}

void GraphicsInputCaptureView::wheelEvent(QWheelEvent* event)
{
    // Touchpads report pixels; wheels report notches (120 per notch).
    const QPointF delta =
        event->pixelDelta().isNull() ? QPointF(event->angleDelta()) / 120.0 : QPointF(event->pixelDelta());
    // Example: an angle delta of 120 is sent as 1.0, while a pixel delta passes through unscaled.
    sendAt(event->position(),
           [&](double x, double y) { return BasicGraphicsInputEvent::scrollWheel(x, y, delta.x(), delta.y()); });
    event->accept();
}

bool GraphicsInputCaptureView::handleModifierKey(const QKeyEvent& event, bool pressed)
{
    const char* modifier = modifierOfKey(event.key());
    if (!modifier) return false;
    // Example: right Shift stores RightShift and left Shift stores Shift.
    const std::string name = (isRightHandKey(event) ? std::string("Right") : std::string()) + modifier;
    if (pressed)
        heldModifierKeys_.insert(name);
    else
        heldModifierKeys_.erase(name);
    // Rebuilt from scratch each time, so the reported set keeps Shift while either Shift key is
    // still held.
    std::set<std::string> held;
    for (const std::string& key : heldModifierKeys_) held.insert(modifierFromKeyName(key));
    send(BasicGraphicsInputEvent::modifierFlagsChanged(std::move(held)));
    // The key event follows the flag change; modifier keys never produce text input.
    send(pressed ? BasicGraphicsInputEvent::keyDown(name) : BasicGraphicsInputEvent::keyUp(name));
    return true;
}

void GraphicsInputCaptureView::keyPressEvent(QKeyEvent* event)
{
    // Accepted first, so no key, Tab included, propagates to parent widgets.
    event->accept();
    if (handleModifierKey(*event, true)) return;
    const std::string name = keyName(*event);
    // Auto-repeated presses are reported as repeats, not as new key-downs.
    send(event->isAutoRepeat() ? BasicGraphicsInputEvent::keyRepeat(name) : BasicGraphicsInputEvent::keyDown(name));
    const QString text = event->text();
    // No text is sent with Control, Alt or Meta held; Shift alone still allows text.
    const bool commandHeld = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Return, Tab and Escape characters are reported only as keys.
    if (!text.isEmpty() && !commandHeld && text != QLatin1String("\r") && text != QLatin1String("\t") &&
        text != QLatin1String("\x1b") && isPrintable(text))
        send(BasicGraphicsInputEvent::textInput(text.toStdString()));
}

void GraphicsInputCaptureView::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
    if (event->isAutoRepeat()) return; // X11 repeats as release-press pairs; the press reports the repeat
    if (handleModifierKey(*event, false)) return;
    send(BasicGraphicsInputEvent::keyUp(keyName(*event)));
}

void GraphicsInputCaptureView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // No modifier-flags event is sent here; a key released while unfocused gets no key-up.
    heldModifierKeys_.clear();
    send(BasicGraphicsInputEvent::focusLost());
}

bool GraphicsInputCaptureView::focusNextPrevChild(bool)
{
    return false; // Tab belongs to the program
}
