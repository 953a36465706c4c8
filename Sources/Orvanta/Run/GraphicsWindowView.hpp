#pragma once
// The program's GraphicsWindow: a header with the title, the canvas with the input layer over
// it, and a strip with the logical size, the game controller and the mouse position. Used in
// the separate "graphics-window" and docked in the main window.
#include <QWidget>

class GraphicsCanvasView;
class GraphicsInputCaptureView;
class GraphicsWindowSession;
class QGraphicsOpacityEffect;
class QLabel;

class GraphicsWindowView : public QWidget {
    Q_OBJECT
public:
    static constexpr int headerHeight = 36;
    static constexpr int stripHeight = 26;
    static constexpr int canvasPadding = 8;

    GraphicsWindowView(GraphicsWindowSession* session, QWidget* parent = nullptr);

    GraphicsCanvasView* canvas() const { return canvas_; }
    GraphicsInputCaptureView* inputCapture() const { return input_; }
    QString stripText() const;
    QString controllerText() const;
    // "12" for 12.9, "0" for -0.7 (never "-0"), saturated for huge values and NaN.
    static QString truncatedNumber(double value);

private:
    void refresh();
    void refreshStrip();

    GraphicsWindowSession* session_;
    QLabel* title_;
    GraphicsCanvasView* canvas_;
    GraphicsInputCaptureView* input_;
    QLabel* size_;
    QLabel* controller_;
    QLabel* mouse_;
    QGraphicsOpacityEffect* opacity_;
};
