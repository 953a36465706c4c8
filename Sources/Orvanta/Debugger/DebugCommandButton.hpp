#pragma once
// The Debug button of the command bar's execution group: ladybug, "Debug" and a small play
// symbol in white on a purple rounded rectangle 39 high; Ctrl+Shift+D while enabled.
#include <QPushButton>

class DebugCommandButton : public QPushButton {
    Q_OBJECT
public:
    explicit DebugCommandButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
