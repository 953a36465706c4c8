#pragma once
// The table of built-in members and properties that BasicRuntime::invoke and the member
// reads and writes consult before the program's Subs and the providers.
//
// Adding a namespace: write one .cpp with a function
//     void registerMyNamespaceBuiltins(BasicBuiltinTable& table)
//     {
//         table.addMember("MyNamespace.DoThing", [](BasicRuntime& runtime, const BasicBuiltinCall& call) {
//             runtime.appendOutput(call.string(0), true);
//             return BasicValue(); // null: no result
//         });
//         table.addPropertyGetter("MyNamespace.Size", [](BasicRuntime& runtime) { ... });
//         table.addPropertySetter("MyNamespace.Size", [](BasicRuntime& runtime, const BasicValue& value) { ... },
//                                 BasicBuiltinSetterStage::afterProviders);
//     }
// and add one line calling it to the list in Library/BasicBuiltinNamespaces.cpp. The library
// installs that list (BasicBuiltinTable::install) before the first run; the core never names it. Names are matched
// lower-cased, so register them in any case. Registering one name twice is a programming error
// (std::logic_error when the table is built).
#include "Core/BasicBuiltinArguments.hpp"
#include "Core/BasicValue.hpp"
#include "Foundation/BasicMemberTable.hpp"

#include <string>
#include <string_view>
#include <vector>

class BasicRuntime;
class BasicBuiltinTable;
struct BasicGraphicsInputEvent;

using BasicBuiltinMemberHandler = BasicValue (*)(BasicRuntime& runtime, const BasicBuiltinCall& call);
using BasicBuiltinPropertyGetter = BasicValue (*)(BasicRuntime& runtime);
using BasicBuiltinPropertySetter = void (*)(BasicRuntime& runtime, const BasicValue& value);
// Fills the table with every namespace of the library.
using BasicBuiltinRegistration = void (*)(BasicBuiltinTable& table);
// Called after the core applied an input event to the input state, before the event's handler
// runs; returns the key of a follow-up event to dispatch ("buttonclicked"), or an empty text.
using BasicInputHook = std::string (*)(BasicRuntime& runtime, const BasicGraphicsInputEvent& event);

// When a member write applies a built-in setter. Every member write first stores the value in
// the run's stored properties; TextWindow properties are handled before anything else.
enum class BasicBuiltinSetterStage : unsigned char {
    // Before the providers are asked; the write ends here (File.LastError, Timer.Interval,
    // Mouse.MouseX/Y, Turtle.X/Y/Angle/Speed).
    beforeProviders,
    // Only when no provider of the namespace handled the write (the GraphicsWindow settings,
    // Shapes.AnimationInterval).
    afterProviders,
};

struct BasicBuiltinMember {
    std::string qualifiedName; // lower-cased "namespace.member"
    BasicBuiltinMemberHandler handler = nullptr;
};

// Without a getter the property is not readable through the table; without a setter it is
// read-only (the value is only stored).
struct BasicBuiltinProperty : BasicPropertyRow<BasicBuiltinPropertyGetter, BasicBuiltinPropertySetter> {
    std::string qualifiedName; // lower-cased
    BasicBuiltinSetterStage stage = BasicBuiltinSetterStage::afterProviders;
};

class BasicBuiltinTable {
public:
    // The table of the whole library, built once (thread-safe) by the installed registration.
    static const BasicBuiltinTable& shared();
    // Sets the registration shared() builds the table with; must come before its first call.
    static void install(BasicBuiltinRegistration registration) noexcept;

    void addMember(std::string_view qualifiedName, BasicBuiltinMemberHandler handler);
    void addPropertyGetter(std::string_view qualifiedName, BasicBuiltinPropertyGetter getter);
    void addPropertySetter(std::string_view qualifiedName, BasicBuiltinPropertySetter setter,
                           BasicBuiltinSetterStage stage);
    void addInputHook(BasicInputHook hook);

    // Look-ups by the lower-cased qualified name; nullptr when absent.
    const BasicBuiltinMember* member(std::string_view lowercasedName) const;
    const BasicBuiltinProperty* property(std::string_view lowercasedName) const;

    std::size_t memberCount() const noexcept { return members_.size(); }
    // Every member name and every property name, lower-cased and qualified, in byte order.
    std::vector<std::string> memberNames() const { return members_.names(); }
    std::vector<std::string> propertyNames() const { return properties_.names(); }
    const std::vector<BasicInputHook>& inputHooks() const noexcept { return inputHooks_; }

private:
    BasicBuiltinProperty& propertyRow(std::string_view qualifiedName);

    BasicMemberTable<BasicBuiltinMember> members_;
    BasicMemberTable<BasicBuiltinProperty> properties_;
    std::vector<BasicInputHook> inputHooks_;
};
