#pragma once
// A provider's members as rows of a member table: one handler per member name, looked up
// lower-cased, and the names listed for completion.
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

// The answer of the row of `member`, written in any case; nothing when the provider has no such
// member.
template <class Provider>
std::optional<BasicRuntimeValue> basicAnswerMember(const BasicProviderMembers<Provider>& rows, Provider& provider,
                                                   const std::string& member,
                                                   const std::vector<BasicRuntimeValue>& arguments)
{
    const auto* row = rows.find(BasicUnicode::lowercased(member));
    if (!row) return std::nullopt;
    return (*row)(provider, member, arguments);
}
