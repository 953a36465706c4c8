#include "Run/GraphicsWindowWindow.hpp"

#include "Run/GraphicsWindowSession.hpp"
#include "Run/GraphicsWindowView.hpp"
#include "Run/ProgramWindowPlacement.hpp"

#include <QCloseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

GraphicsWindowWindow::GraphicsWindowWindow(GraphicsWindowSession* session, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session), view_(new GraphicsWindowView(session, this))
{
    setObjectName(QStringLiteral("graphics-window"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setMinimumSize(minimumWidth, minimumHeight);
    resize(defaultWidth, defaultHeight);
    setWindowTitle(QString::fromStdString(session_->configuration().title));
    connect(session_, &GraphicsWindowSession::changed, this, &GraphicsWindowWindow::scheduleApply);
}

void GraphicsWindowWindow::scheduleApply()
{
    // One turn later, so that the view is laid out before the window follows it.
    if (applyScheduled_) return;
    applyScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        applyScheduled_ = false;
        applyConfiguration();
    });
}

void GraphicsWindowWindow::applyConfiguration()
{
    if (!isOpen_) return;
    const BasicGraphicsConfiguration& configuration = session_->configuration();
    setWindowTitle(QString::fromStdString(configuration.title));
    if (!session_->isVisible()) {
        hide();
        return;
    }
    if (!isVisible()) ProgramWindowPlacement::bringForward(this);
    const auto side = [](double value, double fallback) {
        return std::isfinite(value) ? std::clamp(value, 0.0, 16384.0) : fallback;
    };
    // The canvas at its logical size, plus its padding, the header row and the status strip.
    const QSize target(
        std::max(minimumWidth,
                 static_cast<int>(side(configuration.width, 640)) + 2 * GraphicsWindowView::canvasPadding),
        std::max(minimumHeight,
                 static_cast<int>(side(configuration.height, 480)) + GraphicsWindowView::headerHeight +
                     GraphicsWindowView::stripHeight + 2 * GraphicsWindowView::canvasPadding));
    // A size fixed by an earlier configuration would hold the window at that size.
    if (minimumSize() != QSize(minimumWidth, minimumHeight) ||
        maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) {
        setMinimumSize(minimumWidth, minimumHeight);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (std::abs(width() - target.width()) > 1 || std::abs(height() - target.height()) > 1) resize(target);
    if (!configuration.canResize) setFixedSize(size());
    ProgramWindowPlacement::place(this, configuration.top, configuration.left);
}

void GraphicsWindowWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    isOpen_ = false;
    if (session_->onWindowClose) session_->onWindowClose();
}

void GraphicsWindowWindow::openForRun()
{
    isOpen_ = true;
    applyConfiguration();
}
