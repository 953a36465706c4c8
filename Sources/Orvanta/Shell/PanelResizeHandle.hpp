#pragma once
// The 7-pixel drag bar between two panes; dragging changes a bound width within a range.
#include <QWidget>

#include <functional>
#include <optional>

struct PanelWidthRange {
    double lower;
    double upper;
};

// The width during a drag: start + translation × direction, raised to the lower bound, then
// lowered to the upper bound.
double panelResizeWidth(double dragStartWidth, double translation, int direction, PanelWidthRange range);

class PanelResizeHandle : public QWidget {
    Q_OBJECT
public:
    PanelResizeHandle(std::function<double()> width, std::function<void(double)> setWidth, PanelWidthRange range,
                      int direction, QWidget* parent = nullptr);

    bool isHovered() const { return isHovered_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    std::function<double()> width_;
    std::function<void(double)> setWidth_;
    PanelWidthRange range_;
    int direction_;
    std::optional<double> dragStartWidth_;
    std::optional<double> pressX_;
    bool isHovered_ = false;
};
