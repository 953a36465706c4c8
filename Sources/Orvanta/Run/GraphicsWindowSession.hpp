#pragma once
// The state behind the program's GraphicsWindow: the interpreter's graphics events queued and
// applied in batches on the GUI thread, retained shapes with their tweens and sprite frames,
// immediate drawing, sounds, the pointer, message boxes, and input passed back to the program.
// One per application, reused by every run. Everything but handle() and beginProgram() runs on
// the GUI thread.
#include "Core/BasicGraphicsConfiguration.hpp"
#include "Core/BasicGraphicsEvent.hpp"
#include "Core/BasicGraphicsInputEvent.hpp"
#include "Devices/AudioService.hpp"
#include "GameController/BasicGameControllerState.hpp"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class QMessageBox;

class GraphicsWindowSession : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t maximumDrawingCommands = 10000;

    using ShapeList = std::vector<BasicGraphicsShape>;
    using CommandList = std::vector<BasicGraphicsCommand>;

    // One running tween of a shape towards its target.
    struct ShapeTween {
        BasicGraphicsShape start;
        BasicGraphicsShape target;
        double startedAt = 0;
        double duration = 0;
    };

    explicit GraphicsWindowSession(QObject* parent = nullptr);
    ~GraphicsWindowSession() override;

    // Interpreter thread: every event of the running program. Returns at once, except for a
    // message (until dismissed) and a sound played with wait (until it ends, at most 60 s).
    void handle(const BasicGraphicsEvent& event);
    // Any thread: posts the reset for a new run.
    void beginProgram();
    // GUI thread: input from the window and the controller monitors.
    void receiveInput(const BasicGraphicsInputEvent& event);
    // GUI thread: closes a program message box that is open, releasing the interpreter (Stop).
    void dismissProgramMessage();

    std::function<void(const BasicGraphicsInputEvent&)> onInputEvent;
    std::function<void()> onWindowClose;
    const std::shared_ptr<BasicGameControllerState>& sharedControllerState() const { return controllerState_; }

    // Observable state (GUI thread). The lists are shared snapshots: holding one copies nothing.
    const BasicGraphicsConfiguration& configuration() const { return configuration_; }
    const ShapeList& shapes() const { return shapes_; }
    std::shared_ptr<const ShapeList> orderedShapes() const { return orderedShapes_; }
    std::shared_ptr<const CommandList> drawingCommands() const { return drawingCommands_; }
    std::uint64_t revision() const { return revision_; }
    double mouseX() const { return mouseX_; }
    double mouseY() const { return mouseY_; }
    const std::string& lastKey() const { return lastKey_; }
    bool isLeftButtonDown() const { return leftDown_; }
    bool isRightButtonDown() const { return rightDown_; }
    bool isMiddleButtonDown() const { return middleDown_; }
    bool isX1ButtonDown() const { return x1Down_; }
    bool isX2ButtonDown() const { return x2Down_; }
    bool isKeyRepeat() const { return isKeyRepeat_; }
    bool controllerConnected() const { return controllerConnected_; }
    const std::string& controllerName() const { return controllerName_; }
    bool isVisible() const { return isVisible_; }
    bool cursorIsHidden() const { return cursorIsHidden_; }
    float soundVolume() const { return soundVolume_; }
    std::size_t soundPlayerCount() const { return soundPlayers_.size(); }

    // Animation internals, exposed for the window's tests and benchmarks.
    void setUptimeSource(std::function<double()> uptime) { uptime_ = std::move(uptime); }
    void advanceShapeAnimations();
    void advanceDueSpriteFrames();
    bool hasShapeAnimationTimer() const { return shapeAnimationTimer_ != nullptr; }
    bool hasSpriteTickTimer() const { return spriteTickTimer_ != nullptr; }
    const std::map<std::string, ShapeTween>& shapeTweens() const { return shapeTweens_; }
    const std::map<std::string, double>& spriteNextFrameAt() const { return spriteNextFrameAt_; }
    const std::map<std::string, double>& spriteTimerIntervals() const { return spriteTimerIntervals_; }
    // Applies every queued visual event now (the flush a posted work item would run).
    void flushVisualEvents();

signals:
    // After every step that changed observable state.
    void changed();
    void inputStateChanged();

private:
    void enqueueVisualEvent(const BasicGraphicsEvent& event);
    void postToMain(std::function<void()> work);
    void resetForProgram();
    void apply(const BasicGraphicsShape& shape, double duration);
    void upsert(const BasicGraphicsShape& shape, bool refreshOrder);
    void removeShapes(const std::string& id);
    void refreshOrderedShapes();
    void rebuildShapeIndex();
    void configureSpriteAnimation(const BasicGraphicsShape& shape);
    void stopSpriteAnimation(const std::string& id);
    void advanceSpriteFrame(const std::string& id, bool refreshOrder);
    void stopAnimationTimers();
    QTimer* makeTimer(void (GraphicsWindowSession::*tick)());
    void stopTimer(QTimer*& timer);
    double now() const;

    void showMessage(const std::string& text, const std::string& title);
    void playSound(const BasicGraphicsEvent::PlaySound& request);
    void setSoundVolume(double volume);
    void setCursorVisible(bool visible);
    void setDesktopWallpaper(const std::string& path);
    void stopFileSounds();
    void setButton(const std::string& button, bool down);

    std::mutex visualEventLock_;
    std::vector<BasicGraphicsEvent> pendingVisualEvents_;
    bool visualFlushScheduled_ = false;

    BasicGraphicsConfiguration configuration_;
    ShapeList shapes_;
    std::unordered_map<std::string, std::size_t> shapeIndex_; // id → position in shapes_
    std::shared_ptr<const ShapeList> orderedShapes_;
    std::shared_ptr<const CommandList> drawingCommands_;
    std::uint64_t revision_ = 0;
    double mouseX_ = 0, mouseY_ = 0;
    std::string lastKey_;
    bool leftDown_ = false, rightDown_ = false, middleDown_ = false, x1Down_ = false, x2Down_ = false;
    bool isKeyRepeat_ = false;
    bool controllerConnected_ = false;
    std::string controllerName_;
    bool isVisible_ = true;
    bool cursorIsHidden_ = false;

    std::shared_ptr<BasicGameControllerState> controllerState_;
    std::map<std::string, AudioService::SoundId> soundPlayers_;
    // Earlier sounds of a path played again: they play on, and clear or a new run stops them.
    std::vector<AudioService::SoundId> supersededSounds_;
    float soundVolume_ = 1.0f;
    QPointer<QMessageBox> openMessage_;

    std::map<std::string, ShapeTween> shapeTweens_;
    QTimer* shapeAnimationTimer_ = nullptr;
    std::map<std::string, double> spriteTimerIntervals_;
    std::map<std::string, double> spriteNextFrameAt_;
    QTimer* spriteTickTimer_ = nullptr;
    std::function<double()> uptime_;
};
