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
    installedRegistration.store(registration, std::memory_order_release);
}

const BasicBuiltinTable& BasicBuiltinTable::shared()
{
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
    if (!hook) throw std::logic_error("Empty input hook registered");
    inputHooks_.push_back(hook);
}

void BasicBuiltinTable::addMember(std::string_view qualifiedName, BasicBuiltinMemberHandler handler)
{
    std::string key = BasicUnicode::lowercased(qualifiedName);
    if (!handler || members_.count(key)) throw std::logic_error("Built-in member registered twice: " + key);
    members_.emplace(key, BasicBuiltinMember{key, handler});
}

void BasicBuiltinTable::addPropertyGetter(std::string_view qualifiedName, BasicBuiltinPropertyGetter getter)
{
    std::string key = BasicUnicode::lowercased(qualifiedName);
    BasicBuiltinProperty& property = properties_[key];
    if (!getter || property.getter) throw std::logic_error("Built-in property getter registered twice: " + key);
    property.qualifiedName = key;
    property.getter = getter;
}

void BasicBuiltinTable::addPropertySetter(std::string_view qualifiedName, BasicBuiltinPropertySetter setter,
                                          BasicBuiltinSetterStage stage)
{
    std::string key = BasicUnicode::lowercased(qualifiedName);
    BasicBuiltinProperty& property = properties_[key];
    if (!setter || property.setter) throw std::logic_error("Built-in property setter registered twice: " + key);
    property.qualifiedName = key;
    property.setter = setter;
    property.stage = stage;
}

const BasicBuiltinMember* BasicBuiltinTable::member(std::string_view lowercasedName) const
{
    auto found = members_.find(lowercasedName);
    return found == members_.end() ? nullptr : &found->second;
}

const BasicBuiltinProperty* BasicBuiltinTable::property(std::string_view lowercasedName) const
{
    auto found = properties_.find(lowercasedName);
    return found == properties_.end() ? nullptr : &found->second;
}
