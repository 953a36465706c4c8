/*
 * Answers calls and properties of the System provider. invoke lowercases the member name and looks
 * it up in a table built once from the data and interface member rows, so "ReadText" and
 * "readtext" reach the same body. memberNames keeps the rows' own spelling and order for
 * documentation. value answers two read-only properties, and setValue refuses every write.
 */
#include "LinkedExtensions/System/SystemOSSDKProvider.hpp"

#include <unordered_map>

#include "Foundation/BasicUnicode.hpp"
#include "LinkedExtensions/System/SystemOSSDKArguments.hpp"
#include "ORVOSCapabilityCatalog.hpp"

namespace {

const std::unordered_map<std::string, SystemOSSDKMember>& dispatchTable()
{
    // A function-local static is built once, on first use, and thread-safely; emplace keeps the
    // first row when two names lowercase to the same key.
    static const auto table = [] {
        std::unordered_map<std::string, SystemOSSDKMember> rows;
        for (const auto* group : {&systemOSSDKDataMembers(), &systemOSSDKInterfaceMembers()})
            for (const auto& row : *group) rows.emplace(BasicUnicode::lowercased(row.name), row.body);
        return rows;
    }();
    return table;
}

} // namespace

const std::vector<std::string_view>& SystemOSSDKProvider::memberNames()
{
    static const auto names = [] {
        std::vector<std::string_view> all;
        for (const auto* group : {&systemOSSDKDataMembers(), &systemOSSDKInterfaceMembers()})
            for (const auto& row : *group) all.push_back(row.name);
        return all;
    }();
    return names;
}

std::optional<BasicRuntimeValue> SystemOSSDKProvider::invoke(const std::string& member,
                                                             const std::vector<BasicRuntimeValue>& arguments)
{
    const auto& table = dispatchTable();
    const auto found = table.find(BasicUnicode::lowercased(member));
    // nullopt means no such member, which leaves the caller to report it.
    if (found == table.end()) return std::nullopt;
    // Passes the provider itself so that members can reach the shared WebSocket sessions.
    return found->second(*this, SystemOSSDKArguments(arguments, member));
}

std::optional<BasicRuntimeValue> SystemOSSDKProvider::value(const std::string& property)
{
    const std::string name = BasicUnicode::lowercased(property);
    if (name == "ossdkversion") return BasicRuntimeValue::string(ORVOSCapabilityCatalog::version);
    if (name == "providerversion") return BasicRuntimeValue::string(std::string(providerVersion));
    return std::nullopt;
}

bool SystemOSSDKProvider::setValue(const BasicRuntimeValue&, const std::string&) { return false; }
