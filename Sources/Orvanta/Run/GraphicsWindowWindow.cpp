/*
 * Puts a GraphicsWindowView for one session into a ProgramWindowFrame and answers the frame's
 * hooks for the title, visibility, position and size from the session's configuration. The
 * session's changed signal is the only route by which configuration changes reach the window. A
 * close by the user is handed to the session's onWindowClose callback, which ProgramRunFlow sets
 * for each run.
 */
#include "Run/GraphicsWindowWindow.hpp"

#include "Run/GraphicsWindowSession.hpp"
#include "Run/GraphicsWindowView.hpp"

#include <algorithm>
#include <cmath>

GraphicsWindowWindow::GraphicsWindowWindow(GraphicsWindowSession* session, QWidget* parent)
    : ProgramWindowFrame(QStringLiteral("graphics-window"), QSize(minimumWidth, minimumHeight),
                         QSize(defaultWidth, defaultHeight), parent),
      session_(session), view_(new GraphicsWindowView(session, this))
{
    setView(view_);
    // Each change of the session schedules a new apply through the frame, so title, size and
    // position follow the running program.
    connect(session_, &GraphicsWindowSession::changed, this, &GraphicsWindowWindow::scheduleApply);
}

QString GraphicsWindowWindow::programTitle() const { return QString::fromStdString(session_->configuration().title); }
bool GraphicsWindowWindow::programWantsVisible() const { return session_->isVisible(); }
double GraphicsWindowWindow::programTop() const { return session_->configuration().top; }
double GraphicsWindowWindow::programLeft() const { return session_->configuration().left; }

void GraphicsWindowWindow::followProgramSize()
{
    const BasicGraphicsConfiguration& configuration = session_->configuration();
    // A non-finite side falls back to 640 or 480, and any other value is clamped to 0..16384
    // before the int cast. Example: width 800 gives 800 + 2 × canvasPadding, but never less than
    // minimumWidth 420.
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
        // The limits are reset before resizing, because a setFixedSize from an earlier call would
        // otherwise block resize().
        setMinimumSize(minimumWidth, minimumHeight);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    // Only a gap of more than one pixel on either side triggers a resize, so a window already
    // within a pixel of the target is left alone.
    if (std::abs(width() - target.width()) > 1 || std::abs(height() - target.height()) > 1) resize(target);
    // A program that forbids resizing pins the window at the size just reached. The reset above
    // undoes this pin on the next call.
    if (!configuration.canResize) setFixedSize(size());
}

void GraphicsWindowWindow::closedByUser()
{
    // The callback is empty until a run sets it, so closing the window then does nothing more.
    if (session_->onWindowClose) session_->onWindowClose();
}
