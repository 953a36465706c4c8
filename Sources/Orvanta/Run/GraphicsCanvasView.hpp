#pragma once
// Shows the program's picture: each new snapshot is rendered off the GUI thread into a bitmap of
// the view's exact pixel size, the latest winning (one render runs, at most one waits), and the
// newest finished bitmap is shown. The GUI thread never draws shapes itself.
#include "Run/GraphicsBitmapImageCache.hpp"
#include "Run/GraphicsCanvasSnapshot.hpp"

#include <QImage>
#include <QSizeF>
#include <QWidget>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class GraphicsCanvasView : public QWidget {
    Q_OBJECT
public:
    struct RenderJob {
        GraphicsCanvasSnapshot snapshot;
        int pixelWidth = 0;
        int pixelHeight = 0;
        double scale = 1;
        std::uint64_t generation = 0;
    };
    using RenderFunction = std::function<std::optional<QImage>(const RenderJob&, GraphicsBitmapImageCache&)>;

    explicit GraphicsCanvasView(QWidget* parent = nullptr);
    ~GraphicsCanvasView() override;

    void setSnapshot(GraphicsCanvasSnapshot snapshot);
    // Ends all work and clears the picture; later calls do nothing.
    void stopRendering();

    const QImage& frontBuffer() const { return frontBuffer_; }
    std::uint64_t generation() const { return generation_; }
    int completedRenders() const { return completedRenders_; }
    bool isRendering() const { return renderInProgress_; }
    // Replaces the renderer (tests hold a render to watch the job slot).
    void setRenderFunction(RenderFunction render) { render_ = std::move(render); }

signals:
    void frameShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void enqueueLatestSnapshot(bool force);
    void startPendingRenderIfNeeded();
    void renderFinished(std::optional<QImage> image, std::uint64_t generation, double scale);
    void workerLoop();

    std::shared_ptr<GraphicsBitmapImageCache> imageCache_;
    std::optional<GraphicsCanvasSnapshot> latestSnapshot_;
    std::optional<RenderJob> pendingJob_;
    bool renderInProgress_ = false;
    std::uint64_t generation_ = 0;
    std::optional<std::uint64_t> submittedRevision_;
    QSize submittedPixelSize_;
    double submittedScale_ = 0;
    QImage frontBuffer_;
    QImage backBuffer_;
    bool isStopped_ = false;
    int completedRenders_ = 0;
    RenderFunction render_;
    bool screenHooked_ = false;

    // The render thread: takes one job at a time from `work_`.
    std::mutex workLock_;
    std::condition_variable workReady_;
    std::function<void()> work_;
    bool quitting_ = false;
    std::thread worker_;
};
