/*
 * Builds the program window's widgets once and then redraws them from the session whenever it
 * signals. changed runs refresh, which hands the canvas a snapshot of the configuration, the
 * shared command and shape lists and the revision. Refresh also sizes the input layer and toggles
 * the opacity effect, while inputStateChanged rewrites only the bottom strip. Input caught by the
 * layer above the canvas goes straight to the session's receiveInput.
 */
#include "Run/GraphicsWindowView.hpp"

#include "Run/GraphicsCanvasView.hpp"
#include "Run/GraphicsInputCaptureView.hpp"
#include "Run/GraphicsWindowSession.hpp"
#include "Run/ProgramWindowStyle.hpp"

#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

GraphicsWindowView::GraphicsWindowView(GraphicsWindowSession* session, QWidget* parent)
    : QWidget(parent), session_(session)
{
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = ProgramWindowStyle::bar(headerHeight - 1, 14);
    title_ = ProgramWindowStyle::title(header);
    header->layout()->addWidget(ProgramWindowStyle::symbol("scribble.variable", header));
    header->layout()->addWidget(title_);
    static_cast<QHBoxLayout*>(header->layout())->addStretch();
    header->layout()->addWidget(ProgramWindowStyle::caption("PROGRAM GRAPHICS", 0.8, header));
    column->addWidget(header);
    column->addWidget(ProgramWindowStyle::divider());

    auto* area = new QWidget;
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(canvasPadding, canvasPadding, canvasPadding, canvasPadding);
    canvas_ = new GraphicsCanvasView(area);
    input_ = new GraphicsInputCaptureView(area);
    // Canvas and input layer share one grid cell, and raising the layer puts it on top so it gets
    // the mouse and keys instead of the canvas.
    grid->addWidget(canvas_, 0, 0);
    grid->addWidget(input_, 0, 0);
    input_->raise();
    input_->onEvent = [this](const BasicGraphicsInputEvent& event) { session_->receiveInput(event); };
    column->addWidget(area, 1);
    column->addWidget(ProgramWindowStyle::divider());

    auto* strip = ProgramWindowStyle::bar(stripHeight - 1, 12);
    size_ = ProgramWindowStyle::monospaced(strip);
    controller_ = ProgramWindowStyle::monospaced(strip);
    mouse_ = ProgramWindowStyle::monospaced(strip);
    strip->layout()->addWidget(size_);
    static_cast<QHBoxLayout*>(strip->layout())->addStretch();
    strip->layout()->addWidget(ProgramWindowStyle::symbol("gamecontroller", strip));
    strip->layout()->addWidget(controller_);
    strip->layout()->addWidget(mouse_);
    column->addWidget(strip);

    opacity_ = new QGraphicsOpacityEffect(this);
    // With the effect disabled the view draws normally. refresh enables it while the program has
    // hidden the window, and at opacity 0 the contents vanish while the layout keeps its space.
    opacity_->setOpacity(0);
    opacity_->setEnabled(false); // only a hidden program window is drawn through the effect
    setGraphicsEffect(opacity_);

    connect(session_, &GraphicsWindowSession::changed, this, &GraphicsWindowView::refresh);
    connect(session_, &GraphicsWindowSession::inputStateChanged, this, &GraphicsWindowView::refreshStrip);
    // The first refresh fills the labels before any signal arrives.
    refresh();
}

QString GraphicsWindowView::truncatedNumber(double value)
{
    // NaN shows as 0. Other values are clamped to ±9e15 so the qint64 conversion cannot overflow,
    // then truncated toward zero, e.g. 12.9 gives "12" and -0.7 gives 0, which prints as "0".
    if (std::isnan(value)) return QStringLiteral("0");
    const double whole = std::trunc(std::clamp(value, -9.0e15, 9.0e15));
    return QString::number(static_cast<qint64>(whole));
}

QString GraphicsWindowView::controllerText() const
{
    return session_->controllerConnected() ? QString::fromStdString(session_->controllerName())
                                           : QStringLiteral("No controller");
}

QString GraphicsWindowView::stripText() const
{
    // The three labels are joined with single spaces in display order.
    return size_->text() + QLatin1Char(' ') + controller_->text() + QLatin1Char(' ') + mouse_->text();
}

void GraphicsWindowView::refresh()
{
    const BasicGraphicsConfiguration& configuration = session_->configuration();
    title_->setText(QString::fromStdString(configuration.title));
    title_->setAccessibleName(title_->text());
    canvas_->setSnapshot(GraphicsCanvasSnapshot{configuration, session_->drawingCommands(), session_->orderedShapes(),
                                                session_->revision()});
    // Keeps the input layer's logical size in step with the configuration on every change.
    input_->logicalWidth = configuration.width;
    input_->logicalHeight = configuration.height;
    opacity_->setEnabled(!session_->isVisible());
    refreshStrip();
}

void GraphicsWindowView::refreshStrip()
{
    const BasicGraphicsConfiguration& configuration = session_->configuration();
    size_->setText(truncatedNumber(configuration.width) + QStringLiteral(" × ") +
                   truncatedNumber(configuration.height));
    controller_->setText(controllerText());
    // Mouse coordinates are truncated like the size, and the count is that of the retained shapes.
    mouse_->setText(QStringLiteral("Mouse %1, %2  ·  %3 shape(s)")
                        .arg(truncatedNumber(session_->mouseX()), truncatedNumber(session_->mouseY()))
                        .arg(session_->shapes().size()));
}
