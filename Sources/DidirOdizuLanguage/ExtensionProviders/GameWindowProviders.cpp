/*
 * Backs two providers that send drawing events through one shared `BasicGraphicsWindowHandler`.
 * `GameWindowPropertiesProvider` reads and writes a window configuration kept in
 * `GameWindowProviderState` under a mutex, and each accepted write sends a configure event.
 * `GameControlsProvider` turns Add calls into shapes and gives each call an identifier from a
 * locked counter. It caches the shapes by identifier and sends an add-or-update event for each.
 * Move and SetText edit a cached copy and store it again, and the Remove members send a remove
 * event. `make` builds both providers around one handler.
 */
#include "ExtensionProviders/GameWindowProviders.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "Core/BasicExtensionError.hpp"
#include "Core/BasicGraphicsEvent.hpp"
#include "Core/BasicProviderMembers.hpp"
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
    // One leading '+' is allowed. For example, "+3" gives 3, "-2" gives -2, and "007" gives 7.
    std::string_view digits = key;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Empty text, non-digits, trailing characters, overflow, a lone "-" and "+-2" all map to the
    // maximum value. Under the stable sort in `polygon`, such keys follow the numeric ones in
    // their original order.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        (digits.front() == '-' && digits.size() == 1) || (digits.front() == '-' && key.front() == '+'))
        return std::numeric_limits<std::int64_t>::max();
    return value;
}

BasicGraphicsShape withCorners(BasicGraphicsShape shape, const std::vector<BasicGraphicsPoint>& corners)
{
    // `corners` must not be empty, because `corners[0]` seeds the bounds.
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
    // Points are stored relative to the bounding box's top-left corner. For example, a line from
    // (10,50) to (30,20) gives x 10, y 20, width 20, height 30 and points (0,30) and (20,0).
    for (const auto& corner : corners) shape.points.push_back({corner.x - minX, corner.y - minY});
    return shape;
}

} // namespace

GameWindowProviderState::GameWindowProviderState(BasicGraphicsWindowHandler handler) : handler_(std::move(handler))
{
    // Defaults used until a script sets a property.
    stored_.title = "GameWindow";
    stored_.width = 720;
    stored_.height = 480;
}

BasicGraphicsConfiguration GameWindowProviderState::configuration() const
{
    std::lock_guard guard(lock_);
    // Returns a copy, so callers read it without holding the lock.
    return stored_;
}

bool GameWindowProviderState::change(const std::function<bool(BasicGraphicsConfiguration&)>& change)
{
    std::lock_guard guard(lock_);
    // The change works on a copy. If `change` answers false, the stored configuration is left
    // untouched and no event is sent.
    BasicGraphicsConfiguration updated = stored_;
    if (!change(updated)) return false;
    stored_ = std::move(updated);
    // The handler runs while `lock_` is held, so configure events go out in the order the changes
    // were made.
    if (handler_) handler_(BasicGraphicsEvent::configure(stored_));
    return true;
}

namespace {

using Arguments = std::vector<BasicRuntimeValue>;
using Window = GameWindowProviderState;

const BasicProviderMembers<Window>& windowMembers()
{
    // These members have no effect and answer true.
    static const BasicProviderMembers<Window> rows = {
        {"Show", [](auto&, auto&, auto&) { return yes; }},
        {"Activate", [](auto&, auto&, auto&) { return yes; }},
        {"Clear", [](auto&, auto&, auto&) { return yes; }},
    };
    return rows;
}

// A setting a write changes, when the value suits it.
template <class Field, Field BasicGraphicsConfiguration::*Setting, bool (*Suits)(const BasicRuntimeValue&),
          Field (*Read)(const BasicRuntimeValue&)>
bool write(Window& window, const BasicRuntimeValue& newValue)
{
    // A value that `Suits` rejects answers false and leaves the configuration unchanged. `Read`
    // only runs after the check passes, which is what makes `number`'s dereference sound.
    if (!Suits(newValue)) return false;
    const Field field = Read(newValue);
    // The comma expression assigns the field and then answers true, so this change always commits.
    return window.change([&](BasicGraphicsConfiguration& c) { return c.*Setting = field, true; });
}

bool anything(const BasicRuntimeValue&) { return true; }
// Used for Width and Height, which must be above zero. Top and Left use `finite` instead, which
// accepts negatives.
bool positive(const BasicRuntimeValue& value)
{
    const std::optional<double> number = value.numberValue();
    return number && *number > 0;
}
bool finite(const BasicRuntimeValue& value)
{
    const std::optional<double> number = value.numberValue();
    return number && std::isfinite(*number);
}
std::string text(const BasicRuntimeValue& value) { return value.stringValue(); }
double number(const BasicRuntimeValue& value) { return *value.numberValue(); }
// Used for CanResize. Numbers are true when non-zero, and strings are true for "true", "1" or
// "yes" in any case, so "Yes" is true and "no" is false. Any other kind of value is false.
bool flag(const BasicRuntimeValue& value)
{
    if (value.isNumber()) return value.numberPayload() != 0;
    if (value.isBoolean()) return value.booleanPayload();
    if (!value.isString()) return false;
    const std::string lowered = BasicUnicode::lowercased(value.stringPayload());
    return lowered == "true" || lowered == "1" || lowered == "yes";
}

template <auto Setting> BasicRuntimeValue readText(Window& window)
{
    return BasicRuntimeValue::string(window.configuration().*Setting);
}
template <auto Setting> BasicRuntimeValue readNumber(Window& window)
{
    return BasicRuntimeValue::number(window.configuration().*Setting);
}

const BasicProviderProperties<Window>& windowProperties()
{
    using C = BasicGraphicsConfiguration;
    // Each row pairs a reader with a writer. Every property here can be both read and written.
    static const BasicProviderProperties<Window> rows = {
        {"Title", {readText<&C::title>, write<std::string, &C::title, anything, text>}},
        {"Width", {readNumber<&C::width>, write<double, &C::width, positive, number>}},
        {"Height", {readNumber<&C::height>, write<double, &C::height, positive, number>}},
        {"Top", {readNumber<&C::top>, write<double, &C::top, finite, number>}},
        {"Left", {readNumber<&C::left>, write<double, &C::left, finite, number>}},
        {"BackgroundColor", {readText<&C::backgroundColor>, write<std::string, &C::backgroundColor, anything, text>}},
        {"CanResize",
         {[](Window& window) { return BasicRuntimeValue::boolean(window.configuration().canResize); },
          write<bool, &C::canResize, anything, flag>}},
    };
    return rows;
}

} // namespace

std::optional<BasicRuntimeValue> GameWindowPropertiesProvider::invoke(const std::string& member,
                                                                      const std::vector<BasicRuntimeValue>& arguments)
{
    return basicAnswerMember(windowMembers(), *state_, member, arguments);
}

std::vector<std::string> GameWindowPropertiesProvider::memberNames() { return windowMembers().names(); }

std::optional<BasicRuntimeValue> GameWindowPropertiesProvider::value(const std::string& property)
{
    // Reads and writes go through the shared state, so both use its lock.
    return basicReadProperty(windowProperties(), *state_, property);
}

bool GameWindowPropertiesProvider::setValue(const BasicRuntimeValue& newValue, const std::string& property)
{
    return basicWriteProperty(windowProperties(), *state_, newValue, property);
}

BasicGraphicsShape GameControlsProvider::baseShape(std::string identifier, Kind kind)
{
    // Defaults for every shape; the builders below override some of them.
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

// Gives argument errors the "GameControls." prefix and turns them into invalid-manifest errors.
const BasicArgumentForm GameControlsProvider::argumentForm{
    "GameControls.",
    [](const std::string& message) { return std::make_exception_ptr(BasicExtensionError::invalidManifest(message)); }};

// One GameControls call: the member as written, its arguments and the shape number it took.
struct GameControlsCall {
    // The references point into the arguments of `invoke`, so a call object is valid only during
    // that call.
    GameControlsProvider& provider;
    const std::string& member;
    const std::vector<BasicRuntimeValue>& arguments;
    std::string identifier;

    double number(std::size_t index) const
    {
        return argNumber(arguments, index, member, GameControlsProvider::argumentForm);
    }
    // Fails with `message` when fewer than `count` arguments are given.
    void require(std::size_t count, const std::string& message) const
    {
        if (arguments.size() < count) fail(message);
    }
    BasicGraphicsShape shape(Kind kind) const { return GameControlsProvider::baseShape(identifier, kind); }
};

struct GameControlsRows {
    using Call = GameControlsCall;
    using Member = std::optional<BasicRuntimeValue> (*)(const Call& call);

    // A member that adds the shape `Make` builds and answers its identifier.
    template <BasicGraphicsShape (*Make)(const Call&)> static std::optional<BasicRuntimeValue> adding(const Call& call)
    {
        const BasicGraphicsShape shape = Make(call);
        call.provider.store(shape);
        return BasicRuntimeValue::string(shape.id);
    }

    template <Kind Box> static BasicGraphicsShape box(const Call& call)
    {
        call.require(4, "GameControls." + call.member + " expects x, y, width and height.");
        BasicGraphicsShape shape = call.shape(Box);
        shape.x = call.number(0);
        shape.y = call.number(1);
        shape.width = call.number(2);
        shape.height = call.number(3);
        return shape;
    }

    static BasicGraphicsShape line(const Call& call)
    {
        call.require(4, "GameControls.AddLine expects x1, y1, x2 and y2.");
        const double x1 = call.number(0), y1 = call.number(1), x2 = call.number(2), y2 = call.number(3);
        // Lines are drawn two units wide instead of the default of one.
        BasicGraphicsShape shape = withCorners(call.shape(Kind::line), {{x1, y1}, {x2, y2}});
        shape.strokeWidth = 2;
        return shape;
    }

    static BasicGraphicsShape triangle(const Call& call)
    {
        call.require(6, "GameControls.AddTriangle expects six coordinates.");
        std::vector<BasicGraphicsPoint> corners;
        // Reads the arguments in pairs, (0,1), (2,3) and (4,5), as the three corners.
        for (std::size_t i = 0; i < 6; i += 2) {
            const double x = call.number(i);
            corners.push_back({x, call.number(i + 1)});
        }
        return withCorners(call.shape(Kind::triangle), corners);
    }

    static BasicGraphicsShape polygon(const Call& call)
    {
        // The first argument must be an array, followed by the x and y offsets.
        const auto* points = optionalArray(call.arguments, 0);
        if (!points || call.arguments.size() < 3) fail("GameControls.AddPolygon expects a point array, x and y.");
        const double x = call.number(1), y = call.number(2);
        std::vector<std::pair<std::int64_t, const BasicRuntimeValue*>> ordered;
        // Entries are sorted by `keyOrder`, so keys "2", "1", "10" come out in the order 1, 2, 10.
        for (const auto& [key, value] : *points) ordered.emplace_back(keyOrder(key), &value);
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<BasicGraphicsPoint> corners;
        for (const auto& entry : ordered) {
            // Entries that are not arrays or lack a numeric X and Y are skipped silently. Each
            // kept point is shifted by the x and y offsets.
            if (!entry.second->isArray()) continue;
            const auto& point = entry.second->arrayPayload();
            const auto px = point.find("X"), py = point.find("Y");
            if (px == point.end() || py == point.end()) continue;
            const auto vx = px->second.numberValue(), vy = py->second.numberValue();
            if (!vx || !vy) continue;
            corners.push_back({x + *vx, y + *vy});
        }
        if (corners.size() < 3) fail("GameControls.AddPolygon needs at least three X/Y points.");
        // Polygons use the triangle kind with all their gathered points.
        return withCorners(call.shape(Kind::triangle), corners);
    }

    // A progress bar or slider: a box showing its value, 0 to 100, as a percentage.
    static BasicGraphicsShape gauge(const Call& call)
    {
        call.require(5, "GameControls." + call.member + " expects value, x, y, width and height.");
        // The value only affects the label. For example, 57.9 shows "57%" and 150 shows "100%".
        const double value = std::clamp(call.number(0), 0.0, 100.0);
        BasicGraphicsShape shape = call.shape(Kind::rectangle);
        shape.x = call.number(1);
        shape.y = call.number(2);
        shape.width = call.number(3);
        shape.height = call.number(4);
        shape.text = std::to_string(static_cast<int>(std::trunc(value))) + "%";
        shape.fillColor = "#E5E7EB";
        shape.strokeColor = "#555555";
        return shape;
    }

    // A box with a text; the wide ones (check and radio boxes, multi-line and password boxes)
    // are larger and lighter by default.
    template <bool Wide> static BasicGraphicsShape labelled(const Call& call)
    {
        call.require(3, "GameControls." + call.member + " expects text, x and y.");
        const std::size_t count = call.arguments.size();
        BasicGraphicsShape shape = call.shape(Kind::rectangle);
        shape.text = optionalString(call.arguments, 0);
        shape.x = call.number(1);
        shape.y = call.number(2);
        // With three arguments, both sizes use defaults, so a wide box is 180 by 28. A fourth
        // argument sets the width, and a fifth sets the height.
        shape.width = count == 3 ? (Wide ? 180 : 120) : call.number(3);
        shape.height = count >= 5 ? call.number(4) : (Wide ? 28 : 30);
        shape.fillColor = Wide ? "#F2F4F7" : "#E5E7EB";
        shape.strokeColor = Wide ? "#777777" : "#555555";
        return shape;
    }

    static BasicGraphicsShape text(const Call& call)
    {
        call.require(3, "GameControls.AddText expects text, x and y.");
        BasicGraphicsShape shape = call.shape(Kind::text);
        shape.text = optionalString(call.arguments, 0);
        shape.x = call.number(1);
        shape.y = call.number(2);
        // Allows nine units per character, with a minimum of 80. For example, five characters give
        // 80 and twelve give 108.
        shape.width = std::max(80.0, 9.0 * static_cast<double>(BasicUnicode::characterCount(shape.text)));
        shape.height = 24;
        shape.fontName = "System";
        shape.fontSize = 14;
        return shape;
    }

    static std::optional<BasicRuntimeValue> remove(const Call& call)
    {
        // With no identifier, Remove answers false. Otherwise the event is sent whether or not a
        // shape has that identifier, and it answers true.
        if (call.arguments.empty()) return BasicRuntimeValue::boolean(false);
        if (call.provider.handler_)
            call.provider.handler_(BasicGraphicsEvent::removeShape(call.arguments[0].stringValue()));
        return yes;
    }

    // Changes the stored shape the first argument names; false when there is none.
    static BasicRuntimeValue changing(const Call& call, void (*change)(const Call&, BasicGraphicsShape&))
    {
        BasicGraphicsShape shape;
        {
            // Only the one shape is copied, so a move costs the same among any number of shapes.
            std::lock_guard guard(call.provider.cacheLock_);
            // `arguments[0]` is safe here because both callers check the argument count first.
            const auto found = call.provider.cache_.find(call.arguments[0].stringValue());
            if (found == call.provider.cache_.end()) return BasicRuntimeValue::boolean(false);
            shape = found->second;
        }
        // The change runs outside the lock, and `store` takes the lock again to write back the
        // result.
        change(call, shape);
        call.provider.store(shape);
        return yes;
    }

    static std::optional<BasicRuntimeValue> move(const Call& call)
    {
        // Too few arguments answer nullopt, which leaves Move unanswered, whereas SetText answers
        // false.
        if (call.arguments.size() < 3) return std::nullopt;
        return changing(call, [](const Call& c, BasicGraphicsShape& shape) {
            shape.x = c.number(1);
            shape.y = c.number(2);
        });
    }

    static std::optional<BasicRuntimeValue> setText(const Call& call)
    {
        if (call.arguments.size() < 2) return BasicRuntimeValue::boolean(false);
        return changing(call,
                        [](const Call& c, BasicGraphicsShape& shape) { shape.text = c.arguments[1].stringValue(); });
    }

    static const BasicMemberTable<Member>& table()
    {
        static const BasicMemberTable<Member> rows = {
            {"AddRectangle", adding<box<Kind::rectangle>>},
            {"AddEllipse", adding<box<Kind::ellipse>>},
            {"AddLine", adding<line>},
            {"AddTriangle", adding<triangle>},
            {"AddPolygon", adding<polygon>},
            {"AddProgressBar", adding<gauge>},
            {"AddSlider", adding<gauge>},
            {"AddRadioButton", adding<labelled<true>>},
            {"AddCheckBox", adding<labelled<true>>},
            {"AddPasswordBox", adding<labelled<true>>},
            {"AddMultilineTextBox", adding<labelled<true>>},
            {"AddButton", adding<labelled<false>>},
            {"AddTextBox", adding<labelled<false>>},
            {"AddText", adding<text>},
            {"Remove", remove},
            {"RemoveControl", remove},
            {"RemoveShape", remove},
            {"Move", move},
            {"SetText", setText},
        };
        return rows;
    }
};

std::optional<BasicRuntimeValue> GameControlsProvider::invoke(const std::string& member,
                                                              const std::vector<BasicRuntimeValue>& arguments)
{
    std::string identifier;
    {
        // Every call takes a number, answered or not.
        std::lock_guard guard(counterLock_);
        // Identifiers leave gaps. For example, if AddRectangle takes GameControl5 and a Move then
        // takes 6, the next add gets GameControl7.
        identifier = "GameControl" + std::to_string(nextID_++);
    }
    const GameControlsRows::Member* row = GameControlsRows::table().find(lowercasedMember(member));
    // Unknown members still use up a number from the counter.
    if (!row) return std::nullopt;
    return (*row)(GameControlsCall{*this, member, arguments, std::move(identifier)});
}

std::vector<std::string> GameControlsProvider::memberNames() { return GameControlsRows::table().names(); }

void GameControlsProvider::store(const BasicGraphicsShape& shape)
{
    {
        std::lock_guard guard(cacheLock_);
        // Storing a shape replaces any earlier one with the same identifier.
        cache_[shape.id] = shape;
    }
    // The cache lock is released before the handler runs.
    if (handler_) handler_(BasicGraphicsEvent::addOrUpdateShape(shape, 0));
}

std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>>
BasicDataGameWindowProviders::make(BasicGraphicsWindowHandler handler)
{
    // The handler is copied into the window state and then moved into the controls provider, so
    // both send to the same target.
    auto state = std::make_shared<GameWindowProviderState>(handler);
    return {std::make_shared<GameWindowPropertiesProvider>(std::move(state)),
            std::make_shared<GameControlsProvider>(std::move(handler))};
}
