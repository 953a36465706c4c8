#include "ExtensionProviders/GameWindowProviders.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "Core/BasicExtensionError.hpp"
#include "Core/BasicGraphicsEvent.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

using Kind = BasicGraphicsShape::Kind;

const BasicRuntimeValue yes = BasicRuntimeValue::boolean(true);

[[noreturn]] void fail(const std::string& message) { throw BasicExtensionError::invalidManifest(message); }

// The decimal integer a key reads as; keys that are not one sort last.
std::int64_t keyOrder(const std::string& key)
{
    std::string_view digits = key;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        (digits.front() == '-' && digits.size() == 1) || (digits.front() == '-' && key.front() == '+'))
        return std::numeric_limits<std::int64_t>::max();
    return value;
}

BasicGraphicsShape withCorners(BasicGraphicsShape shape, const std::vector<BasicGraphicsPoint>& corners)
{
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const auto& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    shape.x = minX;
    shape.y = minY;
    shape.width = maxX - minX;
    shape.height = maxY - minY;
    for (const auto& corner : corners) shape.points.push_back({corner.x - minX, corner.y - minY});
    return shape;
}

} // namespace

GameWindowProviderState::GameWindowProviderState(BasicGraphicsWindowHandler handler) : handler_(std::move(handler))
{
    stored_.title = "GameWindow";
    stored_.width = 720;
    stored_.height = 480;
}

BasicGraphicsConfiguration GameWindowProviderState::configuration() const
{
    std::lock_guard guard(lock_);
    return stored_;
}

bool GameWindowProviderState::change(const std::function<bool(BasicGraphicsConfiguration&)>& change)
{
    std::lock_guard guard(lock_);
    BasicGraphicsConfiguration updated = stored_;
    if (!change(updated)) return false;
    stored_ = std::move(updated);
    if (handler_) handler_(BasicGraphicsEvent::configure(stored_));
    return true;
}

std::optional<BasicRuntimeValue> GameWindowPropertiesProvider::invoke(const std::string& member,
                                                                      const std::vector<BasicRuntimeValue>&)
{
    const std::string lower = lowercasedMember(member);
    if (lower == "show" || lower == "activate" || lower == "clear") return yes;
    return std::nullopt;
}

std::optional<BasicRuntimeValue> GameWindowPropertiesProvider::value(const std::string& property)
{
    const std::string lower = lowercasedMember(property);
    const BasicGraphicsConfiguration configuration = state_->configuration();
    if (lower == "title") return BasicRuntimeValue::string(configuration.title);
    if (lower == "width") return BasicRuntimeValue::number(configuration.width);
    if (lower == "height") return BasicRuntimeValue::number(configuration.height);
    if (lower == "top") return BasicRuntimeValue::number(configuration.top);
    if (lower == "left") return BasicRuntimeValue::number(configuration.left);
    if (lower == "backgroundcolor") return BasicRuntimeValue::string(configuration.backgroundColor);
    if (lower == "canresize") return BasicRuntimeValue::boolean(configuration.canResize);
    return std::nullopt;
}

bool GameWindowPropertiesProvider::setValue(const BasicRuntimeValue& newValue, const std::string& property)
{
    const std::string lower = lowercasedMember(property);
    const std::optional<double> asNumber = newValue.numberValue();
    const bool positive = asNumber && *asNumber > 0;
    if (lower == "title") return state_->change([&](auto& c) { return c.title = newValue.stringValue(), true; });
    if (lower == "backgroundcolor")
        return state_->change([&](auto& c) { return c.backgroundColor = newValue.stringValue(), true; });
    if (lower == "width") return positive && state_->change([&](auto& c) { return c.width = *asNumber, true; });
    if (lower == "height") return positive && state_->change([&](auto& c) { return c.height = *asNumber, true; });
    const bool finite = asNumber && std::isfinite(*asNumber);
    if (lower == "top") return finite && state_->change([&](auto& c) { return c.top = *asNumber, true; });
    if (lower == "left") return finite && state_->change([&](auto& c) { return c.left = *asNumber, true; });
    if (lower == "canresize") {
        bool flag = false;
        if (newValue.isNumber())
            flag = newValue.numberPayload() != 0;
        else if (newValue.isBoolean())
            flag = newValue.booleanPayload();
        else if (newValue.isString()) {
            const std::string lowered = BasicUnicode::lowercased(newValue.stringPayload());
            flag = lowered == "true" || lowered == "1" || lowered == "yes";
        }
        return state_->change([&](auto& c) { return c.canResize = flag, true; });
    }
    return false;
}

BasicGraphicsShape GameControlsProvider::baseShape(std::string identifier, Kind kind)
{
    BasicGraphicsShape shape;
    shape.id = std::move(identifier);
    shape.kind = kind;
    shape.fillColor = "LightBlue";
    shape.strokeColor = "Black";
    shape.strokeWidth = 1;
    shape.fontName = "Arial";
    shape.fontSize = 12;
    shape.spriteIntervalMilliseconds = 100;
    return shape;
}

const BasicArgumentForm GameControlsProvider::argumentForm{
    "GameControls.",
    [](const std::string& message) { return std::make_exception_ptr(BasicExtensionError::invalidManifest(message)); }};

std::optional<BasicRuntimeValue> GameControlsProvider::invoke(const std::string& member,
                                                              const std::vector<BasicRuntimeValue>& arguments)
{
    std::string identifier;
    {
        std::lock_guard guard(counterLock_);
        identifier = "GameControl" + std::to_string(nextID_++);
    }
    const std::string lower = lowercasedMember(member);
    if (lower.starts_with("add")) return add(lower, member, arguments, std::move(identifier));
    return modify(lower, member, arguments);
}

std::optional<BasicRuntimeValue> GameControlsProvider::add(const std::string& lower, const std::string& member,
                                                           const std::vector<BasicRuntimeValue>& arguments,
                                                           std::string identifier)
{
    const auto at = [&](std::size_t index) {
        return argNumber(arguments, index, member, GameControlsProvider::argumentForm);
    };
    const auto require = [&](std::size_t count, const std::string& message) {
        if (arguments.size() < count) fail(message);
    };
    BasicGraphicsShape shape;
    if (lower == "addrectangle" || lower == "addellipse") {
        require(4, "GameControls." + member + " expects x, y, width and height.");
        shape = baseShape(std::move(identifier), lower == "addrectangle" ? Kind::rectangle : Kind::ellipse);
        shape.x = at(0);
        shape.y = at(1);
        shape.width = at(2);
        shape.height = at(3);
    } else if (lower == "addline") {
        require(4, "GameControls.AddLine expects x1, y1, x2 and y2.");
        const double x1 = at(0), y1 = at(1), x2 = at(2), y2 = at(3);
        shape = withCorners(baseShape(std::move(identifier), Kind::line), {{x1, y1}, {x2, y2}});
        shape.strokeWidth = 2;
    } else if (lower == "addtriangle") {
        require(6, "GameControls.AddTriangle expects six coordinates.");
        std::vector<BasicGraphicsPoint> corners;
        for (std::size_t i = 0; i < 6; i += 2) {
            const double x = at(i);
            corners.push_back({x, at(i + 1)});
        }
        shape = withCorners(baseShape(std::move(identifier), Kind::triangle), corners);
    } else if (lower == "addpolygon") {
        const auto* points = optionalArray(arguments, 0);
        if (!points || arguments.size() < 3) fail("GameControls.AddPolygon expects a point array, x and y.");
        const double x = at(1), y = at(2);
        std::vector<std::pair<std::int64_t, const BasicRuntimeValue*>> ordered;
        for (const auto& [key, value] : *points) ordered.emplace_back(keyOrder(key), &value);
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<BasicGraphicsPoint> corners;
        for (const auto& entry : ordered) {
            if (!entry.second->isArray()) continue;
            const auto& point = entry.second->arrayPayload();
            const auto px = point.find("X"), py = point.find("Y");
            if (px == point.end() || py == point.end()) continue;
            const auto vx = px->second.numberValue(), vy = py->second.numberValue();
            if (!vx || !vy) continue;
            corners.push_back({x + *vx, y + *vy});
        }
        if (corners.size() < 3) fail("GameControls.AddPolygon needs at least three X/Y points.");
        shape = withCorners(baseShape(std::move(identifier), Kind::triangle), corners);
    } else if (lower == "addprogressbar" || lower == "addslider") {
        require(5, "GameControls." + member + " expects value, x, y, width and height.");
        const double value = std::clamp(at(0), 0.0, 100.0);
        shape = baseShape(std::move(identifier), Kind::rectangle);
        shape.x = at(1);
        shape.y = at(2);
        shape.width = at(3);
        shape.height = at(4);
        shape.text = std::to_string(static_cast<int>(std::trunc(value))) + "%";
        shape.fillColor = "#E5E7EB";
        shape.strokeColor = "#555555";
    } else if (lower == "addradiobutton" || lower == "addcheckbox" || lower == "addpasswordbox" ||
               lower == "addmultilinetextbox" || lower == "addbutton" || lower == "addtextbox") {
        require(3, "GameControls." + member + " expects text, x and y.");
        const bool wide = lower != "addbutton" && lower != "addtextbox";
        shape = baseShape(std::move(identifier), Kind::rectangle);
        shape.text = optionalString(arguments, 0);
        shape.x = at(1);
        shape.y = at(2);
        shape.width = arguments.size() == 3 ? (wide ? 180 : 120) : at(3);
        shape.height = arguments.size() >= 5 ? at(4) : (wide ? 28 : 30);
        shape.fillColor = wide ? "#F2F4F7" : "#E5E7EB";
        shape.strokeColor = wide ? "#777777" : "#555555";
    } else if (lower == "addtext") {
        require(3, "GameControls.AddText expects text, x and y.");
        shape = baseShape(std::move(identifier), Kind::text);
        shape.text = optionalString(arguments, 0);
        shape.x = at(1);
        shape.y = at(2);
        shape.width = std::max(80.0, 9.0 * static_cast<double>(BasicUnicode::characterCount(shape.text)));
        shape.height = 24;
        shape.fontName = "System";
        shape.fontSize = 14;
    } else {
        return std::nullopt;
    }
    const std::string result = shape.id;
    store(shape);
    return BasicRuntimeValue::string(result);
}

std::optional<BasicRuntimeValue> GameControlsProvider::modify(const std::string& lower, const std::string& member,
                                                              const std::vector<BasicRuntimeValue>& arguments)
{
    if (lower == "remove" || lower == "removecontrol" || lower == "removeshape") {
        if (arguments.empty()) return BasicRuntimeValue::boolean(false);
        if (handler_) handler_(BasicGraphicsEvent::removeShape(arguments[0].stringValue()));
        return yes;
    }
    if (lower == "move") {
        if (arguments.size() < 3) return std::nullopt;
    } else if (lower == "settext") {
        if (arguments.size() < 2) return BasicRuntimeValue::boolean(false);
    } else {
        return std::nullopt;
    }
    BasicGraphicsShape shape;
    {
        // Only the one shape is copied, so a move costs the same among any number of shapes.
        std::lock_guard guard(cacheLock_);
        const auto found = cache_.find(arguments[0].stringValue());
        if (found == cache_.end()) return BasicRuntimeValue::boolean(false);
        shape = found->second;
    }
    if (lower == "move") {
        shape.x = argNumber(arguments, 1, member, GameControlsProvider::argumentForm);
        shape.y = argNumber(arguments, 2, member, GameControlsProvider::argumentForm);
    } else {
        shape.text = arguments[1].stringValue();
    }
    store(shape);
    return yes;
}

void GameControlsProvider::store(const BasicGraphicsShape& shape)
{
    {
        std::lock_guard guard(cacheLock_);
        cache_[shape.id] = shape;
    }
    if (handler_) handler_(BasicGraphicsEvent::addOrUpdateShape(shape, 0));
}

std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>>
BasicDataGameWindowProviders::make(BasicGraphicsWindowHandler handler)
{
    auto state = std::make_shared<GameWindowProviderState>(handler);
    return {std::make_shared<GameWindowPropertiesProvider>(std::move(state)),
            std::make_shared<GameControlsProvider>(std::move(handler))};
}
