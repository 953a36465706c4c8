/*
 * Builds one process-wide table of built-in members, properties and input hooks from a
 * registration function installed beforehand, and provides the add and look-up methods that the
 * registration and the runtime use. install() only stores the function pointer. shared() calls it
 * once, inside a function-local static, on its own first call, so an install made after that call
 * never reaches the table. Property rows are created on their first getter or setter, so both
 * halves may be registered in either order. Invalid registrations throw std::logic_error while the
 * table is being built.
 */
#include "Core/BasicBuiltinDispatcher.hpp"

#include "Foundation/BasicUnicode.hpp"

#include <atomic>
#include <stdexcept>

namespace {

// Constant-initialised, so an installer running during static initialisation finds it set up.
std::atomic<BasicBuiltinRegistration> installedRegistration{nullptr};

} // namespace

void BasicBuiltinTable::install(BasicBuiltinRegistration registration) noexcept
{
    // The release store pairs with the acquire load in shared(), so a thread that builds the table
    // sees the installed pointer.
    installedRegistration.store(registration, std::memory_order_release);
}

const BasicBuiltinTable& BasicBuiltinTable::shared()
{
    // The lambda runs only once, under the thread-safe initialisation of a local static; when
    // nothing was installed, the table stays empty rather than failing.
    static const BasicBuiltinTable table = [] {
        BasicBuiltinTable built;
        if (const BasicBuiltinRegistration registration = installedRegistration.load(std::memory_order_acquire))
            registration(built);
        return built;
    }();
    return table;
}

void BasicBuiltinTable::addInputHook(BasicInputHook hook)
{
    // A null hook is refused here, at registration, rather than being stored where inputHooks()
    // would hand it out.
    if (!hook) throw std::logic_error("Empty input hook registered");
    inputHooks_.push_back(hook);
}

void BasicBuiltinTable::addMember(std::string_view qualifiedName, BasicBuiltinMemberHandler handler)
{
    if (!handler) throw std::logic_error("Empty built-in member registered: " + std::string(qualifiedName));
    // The row is added with an empty value and filled in place, so the stored name is the
    // lower-cased form whatever case the caller wrote.
    BasicBuiltinMember& member = members_.add(qualifiedName, {});
    member.qualifiedName = BasicUnicode::lowercased(qualifiedName);
    member.handler = handler;
}

// The property's row, added on its first getter or setter.
BasicBuiltinProperty& BasicBuiltinTable::propertyRow(std::string_view qualifiedName)
{
    std::string key = BasicUnicode::lowercased(qualifiedName);
    if (BasicBuiltinProperty* property = properties_.find(key)) return *property;
    BasicBuiltinProperty& property = properties_.add(key, {});
    property.qualifiedName = std::move(key);
    return property;
}

void BasicBuiltinTable::addPropertyGetter(std::string_view qualifiedName, BasicBuiltinPropertyGetter getter)
{
    BasicBuiltinProperty& property = propertyRow(qualifiedName);
    // A null getter is refused with the same message as a second getter; a getter and a setter may
    // still share one row.
    if (!getter || property.getter)
        throw std::logic_error("Built-in property getter registered twice: " + property.qualifiedName);
    property.getter = getter;
}

void BasicBuiltinTable::addPropertySetter(std::string_view qualifiedName, BasicBuiltinPropertySetter setter,
                                          BasicBuiltinSetterStage stage)
{
    BasicBuiltinProperty& property = propertyRow(qualifiedName);
    if (!setter || property.setter)
        throw std::logic_error("Built-in property setter registered twice: " + property.qualifiedName);
    property.setter = setter;
    // The stage is stored only with a setter, so a property that only has a getter keeps the
    // default afterProviders.
    property.stage = stage;
}

const BasicBuiltinMember* BasicBuiltinTable::member(std::string_view lowercasedName) const
{
    return members_.find(lowercasedName);
}

const BasicBuiltinProperty* BasicBuiltinTable::property(std::string_view lowercasedName) const
{
    return properties_.find(lowercasedName);
}
