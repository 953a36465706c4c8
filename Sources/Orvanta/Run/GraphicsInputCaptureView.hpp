#pragma once
// A transparent layer over the canvas that turns mouse, wheel, key, modifier and focus input into
// the program's input events, in the logical coordinates of its canvas (top-left origin, not
// clamped: the margins beside a letterboxed canvas give values outside it).
#include "Core/BasicGraphicsInputEvent.hpp"

#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>

class GraphicsInputCaptureView : public QWidget {
    Q_OBJECT
public:
    explicit GraphicsInputCaptureView(QWidget* parent = nullptr);

    double logicalWidth = 640;
    double logicalHeight = 480;
    std::function<void(const BasicGraphicsInputEvent&)> onEvent;

    // The view position in logical coordinates; nothing when the view has no usable size.
    std::optional<std::pair<double, double>> logicalPoint(QPointF viewPoint) const;
    static std::string mouseButtonName(Qt::MouseButton button);
    // The program's name of a key: the table's name, else the key's unshifted character.
    static std::string keyName(const QKeyEvent& event);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void send(BasicGraphicsInputEvent event);
    void sendAt(QPointF viewPoint, const std::function<BasicGraphicsInputEvent(double, double)>& make);
    bool handleModifierKey(const QKeyEvent& event, bool pressed);

    std::set<std::string> heldModifierKeys_; // "Shift", "RightShift", …
};
