#pragma once
// A provider's members and properties as rows of member tables: one handler per member name,
// one getter and setter per property name, looked up lower-cased; the member names are listed
// for completion.
#include "Core/BasicRuntimeValue.hpp"
#include "Foundation/BasicMemberTable.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <optional>
#include <string>
#include <vector>

template <class Provider>
using BasicProviderMember = BasicRuntimeValue (*)(Provider& provider, const std::string& member,
                                                  const std::vector<BasicRuntimeValue>& arguments);
template <class Provider> using BasicProviderMembers = BasicMemberTable<BasicProviderMember<Provider>>;

template <class Provider>
using BasicProviderProperties =
    BasicMemberTable<BasicPropertyRow<BasicRuntimeValue (*)(Provider& provider),
                                      bool (*)(Provider& provider, const BasicRuntimeValue& newValue)>>;

// The answer of the row of `member`, written in any case; nothing when the provider has no such
// member. A row may itself answer nothing.
template <class Handler, class Provider>
std::optional<BasicRuntimeValue> basicAnswerMember(const BasicMemberTable<Handler>& rows, Provider& provider,
                                                   const std::string& member,
                                                   const std::vector<BasicRuntimeValue>& arguments)
{
    const auto* row = rows.find(BasicUnicode::lowercased(member));
    if (!row) return std::nullopt;
    return (*row)(provider, member, arguments);
}

// The value of `property`, written in any case; nothing when no row reads it.
template <class Provider>
std::optional<BasicRuntimeValue> basicReadProperty(const BasicProviderProperties<Provider>& rows, Provider& provider,
                                                   const std::string& property)
{
    const auto* row = rows.find(BasicUnicode::lowercased(property));
    if (!row || !row->getter) return std::nullopt;
    return row->getter(provider);
}

// Writes `property` through its row; false when no row writes it or the row refused the value.
template <class Provider>
bool basicWriteProperty(const BasicProviderProperties<Provider>& rows, Provider& provider,
                        const BasicRuntimeValue& newValue, const std::string& property)
{
    const auto* row = rows.find(BasicUnicode::lowercased(property));
    return row && row->setter && row->setter(provider, newValue);
}
