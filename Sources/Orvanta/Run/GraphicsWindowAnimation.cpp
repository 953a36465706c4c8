// Tweens and sprite-sheet frames of the GraphicsWindow session: two GUI-thread timers that
// exist only while they have work.
#include "Run/GraphicsWindowSession.hpp"

#include <algorithm>
#include <cmath>

void GraphicsWindowSession::apply(const BasicGraphicsShape& shape, double duration)
{
    // Sprite timing is configured on every update, tweened or not.
    configureSpriteAnimation(shape);
    const auto stored = shapeIndex_.find(shape.id);
    // Only a shape already stored can tween; a new shape, or a duration of zero or less, is stored
    // at once.
    if (duration > 0 && stored != shapeIndex_.end()) {
        // The tween starts from the shape as stored now, which may be mid-way through an earlier
        // tween, so a retarget continues from where it is; the duration is clamped to 0.02 to 60
        // seconds.
        shapeTweens_[shape.id] = ShapeTween{shapes_[stored->second], shape, now(), std::clamp(duration, 0.02, 60.0)};
        if (!shapeAnimationTimer_) shapeAnimationTimer_ = makeTimer(&GraphicsWindowSession::advanceShapeAnimations);
        return;
    }
    // Drops any running tween so the next tick cannot overwrite this direct update.
    shapeTweens_.erase(shape.id);
    upsert(shape, true);
}

void GraphicsWindowSession::advanceShapeAnimations()
{
    const double current = now();
    bool processed = false;
    std::vector<std::string> finished;
    for (const auto& [id, tween] : shapeTweens_) {
        processed = true;
        // Progress runs from 0 to 1 over the duration; NaN counts as 0.
        double progress = (current - tween.startedAt) / tween.duration;
        if (std::isnan(progress)) progress = 0;
        progress = std::clamp(progress, 0.0, 1.0);
        // Smoothstep easing. Example: progress 0.25 gives 0.0625 × 2.5 = 0.15625, and progress 0.5
        // gives 0.5.
        const double eased = progress * progress * (3 - 2 * progress);
        const auto mix = [eased](double from, double to) { return from + (to - from) * eased; };
        // Starting from the target means every field other than the six mixed ones jumps to its
        // target at once.
        BasicGraphicsShape frame = tween.target;
        frame.x = mix(tween.start.x, tween.target.x);
        frame.y = mix(tween.start.y, tween.target.y);
        frame.width = mix(tween.start.width, tween.target.width);
        frame.height = mix(tween.start.height, tween.target.height);
        frame.rotation = mix(tween.start.rotation, tween.target.rotation);
        frame.opacity = mix(tween.start.opacity, tween.target.opacity);
        upsert(frame, false);
        if (progress >= 1) finished.push_back(id);
    }
    // Erased after the loop, because erasing inside the range loop would invalidate its iterator.
    for (const std::string& id : finished) shapeTweens_.erase(id);
    // The order refresh and revision bump happen once per tick, not once per shape.
    if (processed) {
        refreshOrderedShapes();
        ++revision_;
        emit changed();
    }
    // The timer is deleted once no tween remains; apply creates a new one when needed.
    if (shapeTweens_.empty()) stopTimer(shapeAnimationTimer_);
}

void GraphicsWindowSession::configureSpriteAnimation(const BasicGraphicsShape& shape)
{
    const std::int64_t frames = shape.spriteColumns * shape.spriteRows;
    // Only a sheet with two or more frames that is not paused and has a positive interval runs;
    // anything else loses its timing.
    if (frames > 1 && !shape.spritePaused && shape.spriteIntervalMilliseconds > 0) {
        // Clamped between 0.016 and 10 seconds.
        const double interval = std::max(std::min(shape.spriteIntervalMilliseconds / 1000, 10.0), 0.016);
        const auto known = spriteTimerIntervals_.find(shape.id);
        // The same speed keeps the rhythm; a change of a millisecond or more restarts it.
        if (known != spriteTimerIntervals_.end() && std::abs(known->second - interval) < 0.001 - 1e-9 &&
            spriteNextFrameAt_.contains(shape.id))
            return;
        // A new or changed speed restarts the countdown one interval from now.
        spriteTimerIntervals_[shape.id] = interval;
        spriteNextFrameAt_[shape.id] = now() + interval;
        // One tick timer serves every sprite; it checks due times rather than firing per sprite.
        if (!spriteTickTimer_) spriteTickTimer_ = makeTimer(&GraphicsWindowSession::advanceDueSpriteFrames);
        return;
    }
    stopSpriteAnimation(shape.id);
}

void GraphicsWindowSession::stopSpriteAnimation(const std::string& id)
{
    spriteTimerIntervals_.erase(id);
    spriteNextFrameAt_.erase(id);
    // The shared tick timer stops when no sprite remains.
    if (spriteNextFrameAt_.empty()) stopTimer(spriteTickTimer_);
}

void GraphicsWindowSession::advanceDueSpriteFrames()
{
    const double current = now();
    std::vector<std::string> due;
    for (const auto& [id, at] : spriteNextFrameAt_) {
        // Due ids are collected first because advanceSpriteFrame erases from and writes to
        // spriteNextFrameAt_.
        if (at <= current) due.push_back(id);
    }
    // The order is refreshed once for all due sprites below; advanceSpriteFrame bumps the revision
    // for each.
    for (const std::string& id : due) advanceSpriteFrame(id, false);
    if (!due.empty()) {
        refreshOrderedShapes();
        emit changed();
    }
    if (spriteNextFrameAt_.empty()) stopTimer(spriteTickTimer_);
}

void GraphicsWindowSession::advanceSpriteFrame(const std::string& id, bool refreshOrder)
{
    const auto found = shapeIndex_.find(id);
    // A shape that no longer exists loses its timing.
    if (found == shapeIndex_.end()) {
        stopSpriteAnimation(id);
        return;
    }
    BasicGraphicsShape& shape = shapes_[found->second];
    const std::int64_t frames = shape.spriteColumns * shape.spriteRows;
    if (frames < 2 || shape.spritePaused) {
        stopSpriteAnimation(id);
        return;
    }
    // Frames count from 1. Example: a 2 by 2 sheet steps 1, 2, 3, 4, then back to 1 when
    // repeating, or stays on 4 and pauses when not.
    if (shape.spriteFrame < frames) {
        shape.spriteFrame += 1;
    } else if (shape.spriteRepeats) {
        shape.spriteFrame = 1;
    } else {
        shape.spritePaused = true;
        stopSpriteAnimation(id);
    }
    if (refreshOrder) refreshOrderedShapes();
    // Looked up again because stopping above removed the entry, so a finished sprite gets no next
    // due time.
    if (const auto interval = spriteTimerIntervals_.find(id); interval != spriteTimerIntervals_.end())
        spriteNextFrameAt_[id] = now() + interval->second;
    ++revision_;
}

QTimer* GraphicsWindowSession::makeTimer(void (GraphicsWindowSession::*tick)())
{
    // Parented to the session, so it is destroyed with it.
    auto* timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(16);
    connect(timer, &QTimer::timeout, this, tick);
    timer->start();
    return timer;
}

void GraphicsWindowSession::stopTimer(QTimer*& timer)
{
    if (!timer) return;
    timer->stop();
    // Disconnected before deleteLater, so no further timeout reaches the tick once the pointer is
    // cleared.
    timer->disconnect();
    timer->deleteLater();
    // Clearing the caller's pointer lets the next makeTimer call create a fresh timer.
    timer = nullptr;
}

void GraphicsWindowSession::stopAnimationTimers()
{
    shapeTweens_.clear();
    stopTimer(shapeAnimationTimer_);
    spriteTimerIntervals_.clear();
    spriteNextFrameAt_.clear();
    stopTimer(spriteTickTimer_);
}
