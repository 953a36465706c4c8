/*
 * Runs one background render thread per view and feeds it the newest snapshot at the view's
 * device-pixel size. A GUI-thread request goes through enqueueLatestSnapshot, which bumps a
 * generation and parks a RenderJob in pendingJob_. startPendingRenderIfNeeded hands that job to
 * the worker through work_ under workLock_, but only when no render is running. The finished image
 * comes back to renderFinished on the GUI thread as a queued call and is shown only if its
 * generation is still current and no newer job waits; then the waiting job starts.
 */
#include "Run/GraphicsCanvasView.hpp"

#include "Run/GraphicsBitmapRenderer.hpp"

#include <QGuiApplication>
#include <QMetaObject>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <pthread.h>

#include <cmath>

namespace {
// The full label is io.orvanta.orvanta.graphics-render; the kernel keeps 15 bytes.
constexpr const char* renderThreadName = "graphics-render";
} // namespace

GraphicsCanvasView::GraphicsCanvasView(QWidget* parent)
    : QWidget(parent), imageCache_(std::make_shared<GraphicsBitmapImageCache>())
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAccessibleName(QStringLiteral("Program graphics"));
    // Set before the thread starts, so the worker never gets an empty function; each job copies
    // render_ when it is submitted, so setRenderFunction affects later jobs only.
    render_ = [](const RenderJob& job, GraphicsBitmapImageCache& cache) {
        return GraphicsBitmapRenderer::render(job.snapshot, job.pixelWidth, job.pixelHeight, cache);
    };
    // Started in the body, once every member the loop touches is constructed.
    worker_ = std::thread([this] { workerLoop(); });
}

GraphicsCanvasView::~GraphicsCanvasView()
{
    {
        std::lock_guard lock(workLock_);
        // Set under the lock so the worker cannot miss it between testing its predicate and going
        // to sleep.
        quitting_ = true;
    }
    workReady_.notify_all();
    worker_.join(); // a render still running finishes first; its completion is then dropped
}

void GraphicsCanvasView::workerLoop()
{
    pthread_setname_np(pthread_self(), renderThreadName);
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(workLock_);
            // The predicate guards against spurious wakeups; quitting wins over a waiting job,
            // which is then dropped.
            workReady_.wait(lock, [this] { return quitting_ || work_; });
            if (quitting_) return;
            // Moved out and cleared under the lock, so the slot is free for the next job while
            // this one runs.
            job = std::move(work_);
            work_ = nullptr;
        }
        // Runs without the lock, so the GUI thread can post the next job during a long render.
        job();
    }
}

void GraphicsCanvasView::setSnapshot(GraphicsCanvasSnapshot snapshot)
{
    latestSnapshot_ = std::move(snapshot);
    enqueueLatestSnapshot(false);
}

void GraphicsCanvasView::enqueueLatestSnapshot(bool force)
{
    // Only the GUI thread may queue work, because the generation, pending job and submitted values
    // have no lock; nothing is queued after stopRendering or before the first snapshot.
    if (QThread::currentThread() != thread() || isStopped_ || !latestSnapshot_) return;
    // Ratios below 1 count as 1. Example: a 300.5 by 200 view at ratio 2 gives 601 by 400 pixels
    // after rounding up.
    const double scale = std::max(1.0, devicePixelRatioF());
    int pixelWidth = static_cast<int>(std::ceil(width() * scale));
    int pixelHeight = static_cast<int>(std::ceil(height() * scale));
    // An oversize view queues nothing and the previous bitmap stays stretched; a zero-size view is
    // raised to 1 by 1 instead.
    if (pixelWidth > GraphicsBitmapRenderer::maximumSide || pixelHeight > GraphicsBitmapRenderer::maximumSide) return;
    pixelWidth = std::max(pixelWidth, 1);
    pixelHeight = std::max(pixelHeight, 1);
    const QSize pixelSize(pixelWidth, pixelHeight);
    // A repeat of the last submitted revision, pixel size and ratio is skipped unless forced; show
    // and screen changes force it.
    const bool unchanged = pixelSize == submittedPixelSize_ && submittedRevision_ &&
        *submittedRevision_ == latestSnapshot_->revision && scale == submittedScale_;
    if (unchanged && !force) return;
    // Each submission bumps the generation, so a render already running becomes stale and will not
    // be shown.
    ++generation_;
    submittedRevision_ = latestSnapshot_->revision;
    submittedPixelSize_ = pixelSize;
    submittedScale_ = scale;
    // Overwrites any job still waiting, so at most one job waits and it is the newest.
    pendingJob_ = RenderJob{*latestSnapshot_, pixelWidth, pixelHeight, scale, generation_};
    startPendingRenderIfNeeded();
}

void GraphicsCanvasView::startPendingRenderIfNeeded()
{
    // One render at a time; a job waiting here is started later from renderFinished.
    if (renderInProgress_ || !pendingJob_ || isStopped_) return;
    RenderJob job = std::move(*pendingJob_);
    pendingJob_.reset();
    renderInProgress_ = true;
    {
        std::lock_guard lock(workLock_);
        // The worker gets its own copies of the cache pointer and the render function, so it reads
        // neither member.
        work_ = [this, job = std::move(job), cache = imageCache_, render = render_] {
            std::optional<QImage> image = render(job, *cache);
            // The destructor joins this thread, so the view outlives the post; a completion
            // arriving after it is gone is dropped by Qt.
            QMetaObject::invokeMethod(
                this,
                [this, image = std::move(image), generation = job.generation, scale = job.scale]() mutable {
                    renderFinished(std::move(image), generation, scale);
                },
                Qt::QueuedConnection);
        };
    }
    workReady_.notify_one();
}

void GraphicsCanvasView::renderFinished(std::optional<QImage> image, std::uint64_t generation, double scale)
{
    // Cleared before the stopped check, so the flag matches the worker even after stopRendering.
    renderInProgress_ = false;
    if (isStopped_) return;
    ++completedRenders_;
    // A failed render, a stale generation or a newer waiting job leaves the current picture in
    // place.
    if (image && generation == generation_ && !pendingJob_) {
        // The old front bitmap is kept as the back buffer, so two bitmaps stay alive.
        backBuffer_ = std::move(frontBuffer_);
        frontBuffer_ = std::move(*image);
        frontBuffer_.setDevicePixelRatio(scale);
        update();
        emit frameShown();
    }
    // Starts the job that arrived while this one ran, if any.
    startPendingRenderIfNeeded();
}

void GraphicsCanvasView::stopRendering()
{
    isStopped_ = true;
    // Also makes any render still running stale; the worker thread itself keeps running until
    // destruction.
    ++generation_;
    pendingJob_.reset();
    latestSnapshot_.reset();
    frontBuffer_ = QImage();
    backBuffer_ = QImage();
    update();
}

void GraphicsCanvasView::paintEvent(QPaintEvent*)
{
    // Before the first bitmap and after stopRendering nothing is painted.
    if (frontBuffer_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Until the next bitmap arrives the previous one is stretched to the new bounds.
    painter.drawImage(QRectF(rect()), frontBuffer_, QRectF(frontBuffer_.rect()));
}

void GraphicsCanvasView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    enqueueLatestSnapshot(false);
}

void GraphicsCanvasView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window handle may not exist before the first show, so the screen signal is connected on
    // the first show that has one, and only once.
    if (!screenHooked_ && window()->windowHandle()) {
        screenHooked_ = true;
        // A screen with another ratio changes the pixel size; forcing re-renders even when the
        // sizes happen to match.
        connect(window()->windowHandle(), &QWindow::screenChanged, this, [this] { enqueueLatestSnapshot(true); });
    }
    enqueueLatestSnapshot(true);
}
