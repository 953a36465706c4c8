/*
 * Turns the interpreter's graphics events into state that the GUI thread reads and draws. handle()
 * sorts each event. Visual ones are queued under a lock and applied in one batch by
 * flushVisualEvents on the GUI thread. Messages, sounds, volume, cursor and wallpaper requests are
 * posted or run there one at a time. A batch updates the shape list, its id index, a z-ordered
 * copy and a copy-on-write command list, then bumps the revision and emits changed. receiveInput
 * records pointer, key and controller state and forwards each event to onInputEvent, and
 * resetForProgram clears all of it for a new run.
 */
#include "Run/GraphicsWindowSession.hpp"

#include "Foundation/BasicUnicode.hpp"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>
#include <QUrl>

#include <chrono>
#include <cmath>
#include <semaphore>

// Registers the ProgramSounds Qt resource so that the :/orvanta/sounds paths below resolve; the
// constructor calls it.
static void initProgramSounds() { Q_INIT_RESOURCE(ProgramSounds); }

namespace {

// The project's own short sounds for the named system sounds.
const char* namedSoundResource(const std::string& lowercasedName)
{
    // Expects an already lowercased name. The plain and AndWait forms map to the same file, and
    // any other name, including an empty one, falls back to the click sound.
    if (lowercasedName == "playchime" || lowercasedName == "playchimeandwait") return ":/orvanta/sounds/chime.wav";
    if (lowercasedName == "playchimes" || lowercasedName == "playchimesandwait") return ":/orvanta/sounds/chimes.wav";
    if (lowercasedName == "playbellring" || lowercasedName == "playbellringandwait")
        return ":/orvanta/sounds/bellring.wav";
    return ":/orvanta/sounds/click.wav";
}

std::vector<unsigned char> resourceBytes(const char* name)
{
    QFile file(QString::fromLatin1(name));
    // A resource that cannot be opened yields an empty vector, and no error is reported.
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

bool isVisualEvent(const BasicGraphicsEvent& event)
{
    // These six kinds change what the canvas shows and go through the batched queue; every other
    // kind takes the direct branches of handle().
    return std::holds_alternative<BasicGraphicsEvent::Configure>(event.value) ||
        std::holds_alternative<BasicGraphicsEvent::AddOrUpdateShape>(event.value) ||
        std::holds_alternative<BasicGraphicsEvent::RemoveShape>(event.value) ||
        std::holds_alternative<BasicGraphicsEvent::Draw>(event.value) ||
        std::holds_alternative<BasicGraphicsEvent::VisibilityChanged>(event.value) ||
        std::holds_alternative<BasicGraphicsEvent::Clear>(event.value);
}

} // namespace

GraphicsWindowSession::GraphicsWindowSession(QObject* parent)
    : QObject(parent), orderedShapes_(std::make_shared<const ShapeList>()),
      drawingCommands_(std::make_shared<const CommandList>()),
      controllerState_(std::make_shared<BasicGameControllerState>())
{
    initProgramSounds();
    // The default clock is steady_clock in seconds as a double, so only differences between
    // readings mean anything; setUptimeSource replaces it.
    uptime_ = [] {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    };
}

GraphicsWindowSession::~GraphicsWindowSession()
{
    // Timers and file sounds are stopped before the members they use go away, and a cursor the
    // program hid is restored so it does not stay blank.
    stopAnimationTimers();
    stopFileSounds();
    if (cursorIsHidden_) QGuiApplication::restoreOverrideCursor();
}

double GraphicsWindowSession::now() const { return uptime_(); }

void GraphicsWindowSession::postToMain(std::function<void()> work)
{
    // The session is the context: work posted to a session that is gone is dropped.
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void GraphicsWindowSession::handle(const BasicGraphicsEvent& event)
{
    if (isVisualEvent(event)) {
        enqueueVisualEvent(event);
        return;
    }
    if (const auto* message = std::get_if<BasicGraphicsEvent::ShowMessage>(&event.value)) {
        // On the GUI thread the box is shown directly, because a blocking queued call to its own
        // thread would deadlock. From the interpreter thread the call blocks until the box closes,
        // so event, and the message pointer into it, outlive the queued work.
        if (QThread::currentThread() == thread())
            showMessage(message->text, message->title);
        else
            QMetaObject::invokeMethod(
                this, [this, message] { showMessage(message->text, message->title); }, Qt::BlockingQueuedConnection);
    } else if (const auto* sound = std::get_if<BasicGraphicsEvent::PlaySound>(&event.value)) {
        playSound(*sound);
    } else if (const auto* volume = std::get_if<BasicGraphicsEvent::SetSoundVolume>(&event.value)) {
        // Values are copied out before posting because the event is only a reference and the
        // queued work runs later.
        const double value = volume->volume;
        postToMain([this, value] { setSoundVolume(value); });
    } else if (const auto* cursor = std::get_if<BasicGraphicsEvent::CursorVisibilityChanged>(&event.value)) {
        const bool visible = cursor->isVisible;
        postToMain([this, visible] { setCursorVisible(visible); });
    } else if (const auto* wallpaper = std::get_if<BasicGraphicsEvent::SetDesktopWallpaper>(&event.value)) {
        std::string path = wallpaper->path;
        // A leading ~ is replaced by the home directory, e.g. "~/pic.png" becomes the home path
        // followed by "/pic.png".
        if (path.starts_with("~")) path = QDir::homePath().toStdString() + path.substr(1);
        postToMain([this, path] { setDesktopWallpaper(path); });
    }
}

void GraphicsWindowSession::enqueueVisualEvent(const BasicGraphicsEvent& event)
{
    {
        std::lock_guard lock(visualEventLock_);
        pendingVisualEvents_.push_back(event);
        // Only the first event after a flush posts work; later ones join the pending vector, so a
        // burst of events costs one posted flush.
        if (visualFlushScheduled_) return;
        visualFlushScheduled_ = true;
    }
    postToMain([this] { flushVisualEvents(); });
}

void GraphicsWindowSession::flushVisualEvents()
{
    std::vector<BasicGraphicsEvent> batch;
    {
        std::lock_guard lock(visualEventLock_);
        // Swapping under the lock lets the interpreter keep enqueueing while the batch is applied,
        // and clearing the flag here means an event arriving now schedules a new flush.
        batch.swap(pendingVisualEvents_);
        visualFlushScheduled_ = false;
    }
    if (batch.empty()) return;
    std::shared_ptr<CommandList> commands;
    // Copy-on-write: the current command list may be shared with snapshots the canvas holds, so
    // the first Draw or Clear in a batch copies it and later events edit that copy. A batch
    // without either leaves drawingCommands_ untouched.
    const auto working = [&]() -> CommandList& {
        if (!commands) commands = std::make_shared<CommandList>(*drawingCommands_);
        return *commands;
    };
    // Drops the oldest entries so that at most keep remain, e.g. 20000 commands with keep 10000
    // lose the first 10000.
    const auto trim = [](CommandList& list, std::size_t keep) {
        if (list.size() > keep)
            list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - keep));
    };
    for (BasicGraphicsEvent& event : batch) {
        if (auto* configure = std::get_if<BasicGraphicsEvent::Configure>(&event.value)) {
            // The batch is a private copy, so its payloads are moved instead of copied.
            configuration_ = std::move(configure->configuration);
        } else if (auto* add = std::get_if<BasicGraphicsEvent::AddOrUpdateShape>(&event.value)) {
            apply(add->shape, add->animationDuration);
        } else if (auto* remove = std::get_if<BasicGraphicsEvent::RemoveShape>(&event.value)) {
            // Removal cancels the id's tween and sprite animation, erases every shape with that id
            // and re-sorts the ordered copy.
            shapeTweens_.erase(remove->id);
            stopSpriteAnimation(remove->id);
            removeShapes(remove->id);
            refreshOrderedShapes();
        } else if (auto* draw = std::get_if<BasicGraphicsEvent::Draw>(&event.value)) {
            CommandList& list = working();
            list.push_back(std::move(draw->command));
            // Trimmed in steps so that a flood never holds more than twice the limit.
            if (list.size() >= 2 * maximumDrawingCommands) trim(list, maximumDrawingCommands);
        } else if (auto* visibility = std::get_if<BasicGraphicsEvent::VisibilityChanged>(&event.value)) {
            isVisible_ = visibility->isVisible;
        } else if (std::holds_alternative<BasicGraphicsEvent::Clear>(event.value)) {
            // Clear keeps the configuration and visibility but empties shapes and commands.
            // working() is still called so that an empty list replaces the published one.
            stopAnimationTimers();
            stopFileSounds();
            shapes_.clear();
            shapeIndex_.clear();
            orderedShapes_ = std::make_shared<const ShapeList>();
            working().clear();
        }
    }
    if (commands) {
        // A final trim brings the list back to the limit, so a published list never exceeds
        // maximumDrawingCommands even though the loop allows nearly twice that.
        trim(*commands, maximumDrawingCommands);
        drawingCommands_ = std::move(commands);
    }
    // The revision rises on every non-empty batch, even one that changed nothing visible.
    ++revision_;
    emit changed();
}

void GraphicsWindowSession::removeShapes(const std::string& id)
{
    const auto before = shapes_.size();
    // The index is rebuilt only when something was removed, because erasing shifts the positions
    // of all later shapes.
    std::erase_if(shapes_, [&](const BasicGraphicsShape& shape) { return shape.id == id; });
    if (shapes_.size() != before) rebuildShapeIndex();
}

void GraphicsWindowSession::rebuildShapeIndex()
{
    shapeIndex_.clear();
    for (std::size_t i = 0; i < shapes_.size(); ++i) shapeIndex_.emplace(shapes_[i].id, i);
}

void GraphicsWindowSession::refreshOrderedShapes()
{
    // Sorting positions with stable_sort keeps shapes of equal zIndex in insertion order, e.g.
    // zIndex 1, 0, 1 gives the second shape, then the first, then the third.
    std::vector<std::size_t> order(shapes_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return shapes_[a].zIndex < shapes_[b].zIndex; });
    auto ordered = std::make_shared<ShapeList>();
    ordered->reserve(order.size());
    for (const std::size_t index : order) ordered->push_back(shapes_[index]);
    // A fresh list is published instead of editing the old one, so snapshots already handed out
    // stay unchanged.
    orderedShapes_ = std::move(ordered);
}

void GraphicsWindowSession::upsert(const BasicGraphicsShape& shape, bool refreshOrder)
{
    // A new id is appended and its position recorded; an existing id is overwritten in place, so
    // positions and the index stay valid.
    const auto found = shapeIndex_.find(shape.id);
    if (found == shapeIndex_.end()) {
        shapeIndex_.emplace(shape.id, shapes_.size());
        shapes_.push_back(shape);
    } else {
        BasicGraphicsShape& stored = shapes_[found->second];
        const std::int64_t frame = stored.spriteFrame;
        // The running sprite frame survives an update only when the stored shape is an image with
        // the same path and grid as the new one and neither is paused. Otherwise the new shape's
        // frame is used.
        const bool keepsFrame = stored.kind == BasicGraphicsShape::Kind::image && stored.imagePath == shape.imagePath &&
            stored.spriteColumns == shape.spriteColumns && stored.spriteRows == shape.spriteRows &&
            !stored.spritePaused && !shape.spritePaused;
        stored = shape;
        if (keepsFrame) stored.spriteFrame = frame;
    }
    // Re-sorting is optional so a caller can defer it; shapes_ and the index are updated either
    // way.
    if (refreshOrder) refreshOrderedShapes();
}

void GraphicsWindowSession::beginProgram()
{
    // Posted like the other work, so the reset runs in order with flushes already queued on the
    // GUI thread.
    postToMain([this] { resetForProgram(); });
}

void GraphicsWindowSession::resetForProgram()
{
    // Resets everything the program can change; controller connection, controller name, the
    // revision count and onWindowClose are kept.
    stopAnimationTimers();
    stopFileSounds();
    soundVolume_ = 1.0f;
    configuration_ = BasicGraphicsConfiguration();
    shapes_.clear();
    shapeIndex_.clear();
    orderedShapes_ = std::make_shared<const ShapeList>();
    drawingCommands_ = std::make_shared<const CommandList>();
    mouseX_ = 0;
    mouseY_ = 0;
    lastKey_.clear();
    leftDown_ = rightDown_ = middleDown_ = x1Down_ = x2Down_ = false;
    isKeyRepeat_ = false;
    isVisible_ = true;
    if (cursorIsHidden_) {
        QGuiApplication::restoreOverrideCursor();
        cursorIsHidden_ = false;
    }
    // With onInputEvent cleared, input updates the state but reaches no handler until it is set
    // again.
    onInputEvent = nullptr;
    ++revision_;
    emit changed();
    emit inputStateChanged();
}

// Messages ---------------------------------------------------------------------------------------

void GraphicsWindowSession::showMessage(const std::string& text, const std::string& title)
{
    QMessageBox box(QMessageBox::Information, QString::fromStdString(title), QString::fromStdString(title),
                    QMessageBox::Ok);
    box.setInformativeText(QString::fromStdString(text));
    // openMessage_ is a QPointer, so it reads null once the box is destroyed; exec() runs a nested
    // event loop during which dismissProgramMessage can close the box.
    openMessage_ = &box;
    box.exec();
    openMessage_ = nullptr;
}

void GraphicsWindowSession::dismissProgramMessage()
{
    // done(Ok) ends exec() in showMessage, which lets the blocked call in handle() return to the
    // interpreter thread.
    if (openMessage_) openMessage_->done(QMessageBox::Ok);
}

// Sounds -----------------------------------------------------------------------------------------

void GraphicsWindowSession::playSound(const BasicGraphicsEvent::PlaySound& request)
{
    const std::string name = BasicUnicode::lowercased(request.name);
    // Pause and stop act only on a file sound found by its path; with no path or an unknown one
    // they do nothing. Stop also forgets the entry, while pause keeps it.
    if (name == "pause" || name == "stop") {
        const std::optional<std::string> path = request.path;
        const bool stop = name == "stop";
        postToMain([this, path, stop] {
            if (!path) return;
            const auto found = soundPlayers_.find(*path);
            if (found == soundPlayers_.end()) return;
            if (stop) {
                AudioService::shared().stop(found->second);
                soundPlayers_.erase(found);
            } else {
                AudioService::shared().pause(found->second);
            }
        });
        return;
    }
    // Waiting happens only off the GUI thread: blocking the GUI thread on work posted to that same
    // thread would never finish, so wait is ignored there.
    const bool waits = request.wait && QThread::currentThread() != thread();
    auto finished = waits ? std::make_shared<std::binary_semaphore>(0) : nullptr;
    const std::optional<std::string> path = request.path;
    postToMain([this, path, name, finished] {
        AudioService::FinishHandler onFinished;
        if (finished) onFinished = [finished] { finished->release(); };
        std::optional<AudioService::SoundId> sound;
        if (path && !path->empty()) {
            // File sounds are tracked by path so that pause, stop and volume changes can reach
            // them.
            sound = AudioService::shared().playFile(*path, soundVolume_, onFinished);
            if (sound) {
                auto [entry, added] = soundPlayers_.try_emplace(*path, *sound);
                // Playing a path again leaves the old sound playing. Its id moves to
                // supersededSounds_, which is first pruned of finished sounds, and the map then
                // points at the new one.
                if (!added) {
                    std::erase_if(supersededSounds_,
                                  [](AudioService::SoundId id) { return !AudioService::shared().isPlaying(id); });
                    supersededSounds_.push_back(entry->second);
                    entry->second = *sound;
                }
            }
        } else {
            const char* resource = namedSoundResource(name);
            // Named sounds are not tracked, so stop, pause and later volume changes do not reach
            // them.
            sound = AudioService::shared().playData(resource, resourceBytes(resource), soundVolume_, onFinished);
        }
        // If nothing started, the waiter is released at once instead of running into the timeout.
        if (!sound && finished) finished->release();
    });
    // The wait is capped at 60 seconds, and the semaphore is shared so that a later release still
    // finds a live object.
    if (finished) (void)finished->try_acquire_for(std::chrono::seconds(60));
}

void GraphicsWindowSession::setSoundVolume(double volume)
{
    // NaN becomes 0 and other values are clamped, e.g. 1.5 gives 1 and -2 gives 0. The volume
    // reaches tracked file sounds at once and sounds started later.
    soundVolume_ = std::isnan(volume) ? 0.0f : static_cast<float>(std::clamp(volume, 0.0, 1.0));
    for (const auto& [path, sound] : soundPlayers_) AudioService::shared().setVolume(sound, soundVolume_);
}

void GraphicsWindowSession::stopFileSounds()
{
    for (const auto& [path, sound] : soundPlayers_) AudioService::shared().stop(sound);
    soundPlayers_.clear();
    for (const AudioService::SoundId sound : supersededSounds_) AudioService::shared().stop(sound);
    supersededSounds_.clear();
}

// Pointer and desktop ---------------------------------------------------------------------------

void GraphicsWindowSession::setCursorVisible(bool visible)
{
    // The flag keeps the override stack balanced: at most one BlankCursor override is pushed, and
    // repeated hide or show requests do nothing.
    if (visible && cursorIsHidden_) {
        QGuiApplication::restoreOverrideCursor();
        cursorIsHidden_ = false;
    } else if (!visible && !cursorIsHidden_) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
        cursorIsHidden_ = true;
    }
}

void GraphicsWindowSession::setDesktopWallpaper(const std::string& path)
{
    const QFileInfo file(QString::fromStdString(path));
    // A missing file, no session bus or no desktop portal drops the request silently.
    if (!file.isFile()) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(portal)) return;
    QDBusMessage call = QDBusMessage::createMethodCall(portal, QStringLiteral("/org/freedesktop/portal/desktop"),
                                                       QStringLiteral("org.freedesktop.portal.Wallpaper"),
                                                       QStringLiteral("SetWallpaperURI"));
    QVariantMap options;
    options.insert(QStringLiteral("show-preview"), false);
    options.insert(QStringLiteral("set-on"), QStringLiteral("background"));
    // The arguments are an empty parent window, the file's URI and an options map, in the order
    // the portal's SetWallpaperURI takes them.
    call << QString() << QUrl::fromLocalFile(file.absoluteFilePath()).toString() << options;
    bus.asyncCall(call); // the answer (or an error) is of no interest to the program
}

// Input ------------------------------------------------------------------------------------------

void GraphicsWindowSession::setButton(const std::string& button, bool down)
{
    const std::string name = BasicUnicode::lowercased(button);
    // Names are matched case-insensitively, with back and forward as aliases for x1 and x2;
    // unknown names change nothing.
    if (name == "left")
        leftDown_ = down;
    else if (name == "right")
        rightDown_ = down;
    else if (name == "middle")
        middleDown_ = down;
    else if (name == "x1" || name == "back")
        x1Down_ = down;
    else if (name == "x2" || name == "forward")
        x2Down_ = down;
}

void GraphicsWindowSession::receiveInput(const BasicGraphicsInputEvent& event)
{
    std::visit(
        [this](const auto& input) {
            using T = std::decay_t<decltype(input)>;
            // A mouse down or up also moves the pointer, e.g. MouseDown at 10, 20 with "Left" sets
            // the position and leftDown_ together.
            if constexpr (std::is_same_v<T, BasicGraphicsInputEvent::MouseDown> ||
                          std::is_same_v<T, BasicGraphicsInputEvent::MouseUp>) {
                mouseX_ = input.x;
                mouseY_ = input.y;
                setButton(input.button, std::is_same_v<T, BasicGraphicsInputEvent::MouseDown>);
            } else if constexpr (std::is_same_v<T, BasicGraphicsInputEvent::MouseMove> ||
                                 std::is_same_v<T, BasicGraphicsInputEvent::MouseEnter> ||
                                 std::is_same_v<T, BasicGraphicsInputEvent::MouseExit> ||
                                 std::is_same_v<T, BasicGraphicsInputEvent::MouseDoubleClick> ||
                                 std::is_same_v<T, BasicGraphicsInputEvent::ScrollWheel>) {
                mouseX_ = input.x;
                mouseY_ = input.y;
            } else if constexpr (std::is_same_v<T, BasicGraphicsInputEvent::KeyDown> ||
                                 std::is_same_v<T, BasicGraphicsInputEvent::KeyUp>) {
                lastKey_ = input.key;
                isKeyRepeat_ = false;
            } else if constexpr (std::is_same_v<T, BasicGraphicsInputEvent::KeyRepeat>) {
                lastKey_ = input.key;
                isKeyRepeat_ = true;
            } else if constexpr (std::is_same_v<T, BasicGraphicsInputEvent::ControllerConnected> ||
                                 std::is_same_v<T, BasicGraphicsInputEvent::ControllerDisconnected>) {
                // Connection state is read back from the shared controller state, not from the
                // event, so the name is that of the current snapshot.
                controllerConnected_ = controllerState_->count() > 0;
                controllerName_ = controllerState_->snapshot().name;
            } else if constexpr (std::is_same_v<T, BasicGraphicsInputEvent::FocusLost>) {
                // Losing focus clears every button and the repeat flag; the last key and the
                // pointer position are kept.
                leftDown_ = rightDown_ = middleDown_ = x1Down_ = x2Down_ = false;
                isKeyRepeat_ = false;
            }
        },
        event.value);
    // The signal fires for every input, even kinds that change nothing, and before the program's
    // handler sees the event.
    emit inputStateChanged();
    if (onInputEvent) onInputEvent(event);
}
