/*
 * Serves the GameController namespace. Calls and property reads are looked up in two static name
 * tables, and their handlers read or change the shared BasicGameControllerState. Property reads
 * fall back to a "<button>ButtonDown" pattern. Controller indices pass through finiteIndex and
 * truncatedIndex, so an index is a whole number, or the call throws an invalidManifest error.
 * Aliases such as GetButton and IsButtonDown share one handler.
 */
#include "GameController/BasicGameControllerProvider.hpp"

#include "Core/BasicExtensionError.hpp"
#include "Core/BasicProviderMembers.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

namespace {

using Arguments = std::vector<BasicRuntimeValue>;

std::string qualified(const std::string& member) { return "GameController." + member; }

// Truncates toward zero; values beyond the 64-bit range saturate.
std::int64_t truncatedIndex(double value)
{
    // Example: 3.9 gives 3 and -3.9 gives -3. 2^63 (9223372036854775808) is the first value an
    // int64 cannot hold, so 1e20 saturates to the maximum instead of converting out of range.
    const double truncated = std::trunc(value);
    if (truncated >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (truncated <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(truncated);
}

std::optional<std::int64_t> finiteIndex(const BasicRuntimeValue& value)
{
    // Nothing when numberValue yields nothing, or when the number is NaN or infinite; the caller
    // decides whether that is an error.
    const std::optional<double> number = value.numberValue();
    if (!number || !std::isfinite(*number)) return std::nullopt;
    return truncatedIndex(*number);
}

// Absent when the call has no argument at `position`; throws when it is not a finite number.
std::optional<std::int64_t> optionalControllerIndex(const Arguments& arguments, std::size_t position,
                                                    const std::string& member)
{
    // A missing index argument means the active controller to snapshotAt; an argument that is
    // present but not numeric is refused instead of being ignored.
    if (position >= arguments.size()) return std::nullopt;
    const std::optional<std::int64_t> index = finiteIndex(arguments[position]);
    if (!index) throw BasicExtensionError::invalidManifest(qualified(member) + " controller index must be numeric.");
    return index;
}

BasicRuntimeValue number(std::int64_t value) { return BasicRuntimeValue::number(static_cast<double>(value)); }

// The property name without its last `count` characters.
std::string droppingLastCharacters(const std::string& text, std::size_t count)
{
    // Counts user-perceived characters, not bytes. Example: "AButtonDown" has 11 characters, and
    // dropping 10 cuts at boundaries[1], leaving "A". A text no longer than count yields the empty
    // string.
    const std::vector<std::size_t> boundaries = BasicUnicode::characterBoundaries(text);
    const std::size_t characters = boundaries.size() - 1;
    if (characters <= count) return std::string();
    return text.substr(0, boundaries[characters - count]);
}

} // namespace

// state_ is non-null after this, which every handler below relies on when it dereferences
// provider.state().
BasicGameControllerProvider::BasicGameControllerProvider(std::shared_ptr<BasicGameControllerState> state)
    : state_(state ? std::move(state) : std::make_shared<BasicGameControllerState>())
{
}

namespace {

using Provider = BasicGameControllerProvider;

BasicRuntimeValue isButtonDown(Provider& provider, const std::string& member, const Arguments& arguments)
{
    // A missing or empty button name is an error. The optional second argument picks a controller
    // by its one-based index.
    const std::string button = arguments.empty() ? std::string() : arguments[0].stringValue();
    if (button.empty()) throw BasicExtensionError::invalidManifest(qualified(member) + " expects a button name.");
    const auto index = optionalControllerIndex(arguments, 1, member);
    return BasicRuntimeValue::boolean(provider.state()->isButtonDown(button, index));
}

BasicRuntimeValue getAxis(Provider& provider, const std::string& member, const Arguments& arguments)
{
    const std::string axis = arguments.empty() ? std::string() : arguments[0].stringValue();
    if (axis.empty()) throw BasicExtensionError::invalidManifest("GameController.GetAxis expects an axis name.");
    const auto index = optionalControllerIndex(arguments, 1, member);
    // Axis names do not go through the button mappings. An unknown axis, or an index with no
    // connected controller, reads as 0.
    return BasicRuntimeValue::number(provider.state()->snapshotAt(index).axis(axis));
}

BasicRuntimeValue getCount(Provider& provider, const std::string&, const Arguments&)
{
    // Counts only controllers whose stored snapshot is connected.
    return number(provider.state()->count());
}

BasicRuntimeValue getName(Provider& provider, const std::string& member, const Arguments& arguments)
{
    const auto index = optionalControllerIndex(arguments, 0, member);
    return BasicRuntimeValue::string(provider.state()->snapshotAt(index).name);
}

BasicRuntimeValue selectController(Provider& provider, const std::string&, const Arguments& arguments)
{
    // The index is required here. Example: 2.7 selects controller 2. An out-of-range index returns
    // false rather than throwing.
    const std::optional<std::int64_t> index = arguments.empty() ? std::nullopt : finiteIndex(arguments[0]);
    if (!index)
        throw BasicExtensionError::invalidManifest(
            "GameController.SelectController expects a one-based controller index.");
    return BasicRuntimeValue::boolean(provider.state()->select(*index));
}

BasicRuntimeValue setButtonMapping(Provider& provider, const std::string&, const Arguments& arguments)
{
    if (arguments.size() < 2)
        throw BasicExtensionError::invalidManifest(
            "GameController.SetButtonMapping expects logical and physical button names.");
    // False when the state refuses the names (empty after trimming, or longer than 64 characters).
    // Arguments after the second are ignored.
    return BasicRuntimeValue::boolean(
        provider.state()->setButtonMapping(arguments[0].stringValue(), arguments[1].stringValue()));
}

BasicRuntimeValue getButtonMapping(Provider& provider, const std::string&, const Arguments& arguments)
{
    if (arguments.empty())
        throw BasicExtensionError::invalidManifest("GameController.GetButtonMapping expects a logical button name.");
    const std::string logical = arguments[0].stringValue();
    // An unmapped name comes back unchanged, so a program can always read a mapping without
    // checking that one exists.
    return BasicRuntimeValue::string(provider.state()->buttonMapping(logical).value_or(logical));
}

const BasicProviderMembers<Provider>& members()
{
    // Built once on first use. Each alias is a separate row pointing at the same handler.
    static const BasicProviderMembers<Provider> rows = {
        {"IsButtonDown", isButtonDown},
        {"GetButton", isButtonDown},
        {"GetAxis", getAxis},
        {"GetCount", getCount},
        {"Count", getCount},
        {"GetName", getName},
        {"ControllerName", getName},
        {"SelectController", selectController},
        {"Select", selectController},
        {"SetButtonMapping", setButtonMapping},
        {"MapButton", setButtonMapping},
        {"GetButtonMapping", getButtonMapping},
    };
    return rows;
}

} // namespace

std::optional<BasicRuntimeValue> BasicGameControllerProvider::invoke(const std::string& member,
                                                                     const Arguments& arguments)
{
    // Name matching and dispatch over this table are left to basicAnswerMember; an empty result
    // tells the caller the member is not handled here.
    return basicAnswerMember(members(), *this, member, arguments);
}

std::vector<std::string> BasicGameControllerProvider::memberNames() { return members().names(); }

namespace {

using Provider = BasicGameControllerProvider;
using Properties = BasicProviderProperties<Provider>;

// The position of each name is the template index used by axisValue and addAxes below.
constexpr std::string_view axisNames[] = {"LeftStickX",  "LeftStickY",   "RightStickX", "RightStickY",
                                          "LeftTrigger", "RightTrigger", "DPadX",       "DPadY"};

template <std::size_t Axis> BasicRuntimeValue axisValue(Provider& provider)
{
    // Reads through snapshot(), which returns the active stored controller even when its snapshot
    // says disconnected. GetAxis without an index uses snapshotAt instead, which looks only at
    // connected controllers.
    return BasicRuntimeValue::number(provider.state()->snapshot().axis(axisNames[Axis]));
}

// The fold adds one row per axis in axisNames order. Each row has a distinct getter taking only
// the provider, and a null second slot like every row here.
template <std::size_t... Axes> void addAxes(Properties& rows, std::index_sequence<Axes...>)
{
    (rows.add(axisNames[Axes], {axisValue<Axes>, nullptr}), ...);
}

BasicRuntimeValue count(Provider& provider) { return number(provider.state()->count()); }
BasicRuntimeValue activeIndex(Provider& provider) { return number(provider.state()->activeIndex()); }
BasicRuntimeValue name(Provider& provider) { return BasicRuntimeValue::string(provider.state()->snapshot().name); }

const Properties& properties()
{
    // The immediately invoked lambda lets the named rows and the generated axis rows be assembled
    // once into one static table.
    static const Properties rows = [] {
        Properties all = {
            {"Count", {count, nullptr}},
            {"ControllerCount", {count, nullptr}},
            {"ActiveIndex", {activeIndex, nullptr}},
            {"SelectedIndex", {activeIndex, nullptr}},
            {"LastEventControllerIndex",
             {[](Provider& provider) { return number(provider.state()->lastEventControllerIndex()); }, nullptr}},
            {"LastEventControllerName",
             {[](Provider& provider) { return BasicRuntimeValue::string(provider.state()->lastEventControllerName()); },
              nullptr}},
            {"IsConnected",
             {[](Provider& provider) { return BasicRuntimeValue::boolean(provider.state()->snapshot().isConnected); },
              nullptr}},
            {"Name", {name, nullptr}},
            {"ControllerName", {name, nullptr}},
        };
        // Appends the eight axis rows after the named rows.
        addAxes(all, std::make_index_sequence<std::size(axisNames)>());
        return all;
    }();
    return rows;
}

} // namespace

std::optional<BasicRuntimeValue> BasicGameControllerProvider::value(const std::string& property)
{
    // Named properties are tried first, so the suffix rule below only sees names absent from the
    // table.
    if (auto named = basicReadProperty(properties(), *this, property)) return named;
    // "<button>ButtonDown" for any button name.
    static const std::string suffix = "buttondown";
    const std::string key = BasicUnicode::lowercased(property);
    // The suffix test ignores case on the lower-cased key; a property exactly "ButtonDown" leaves
    // an empty button name.
    if (key.size() >= suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0) {
        // Cuts from the original property, not the lower-cased key, so the button name keeps its
        // own case; the suffix is ten ASCII letters, so ten characters is exact.
        const std::string button = droppingLastCharacters(property, suffix.size());
        // Uses the active connected controller and applies the button mappings, the same as
        // IsButtonDown with no index.
        return BasicRuntimeValue::boolean(state_->isButtonDown(button, std::nullopt));
    }
    return std::nullopt;
}
