#pragma once
// What the interpreter remembers in call and member nodes after their first evaluation.
// The qualified name of a callee or member is fixed by the syntax, so it is formed once.
#include "Core/BasicSyntax.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class BasicRuntime;
struct BasicBuiltinMember;
struct BasicBuiltinProperty;
struct BasicSubroutine;
class BasicLibraryRuntimeProvider;
struct BasicCallExpression;
struct BasicMemberExpression;

struct BasicCallCache {
    std::string writtenName; // qualified name of the callee as written
    std::string lowercasedName; // the same, lower-cased
    const BasicBuiltinMember* builtin = nullptr;
    enum class InPlaceArrayCall : unsigned char { none, setValue, removeValue };
    InPlaceArrayCall inPlaceArrayCall = InPlaceArrayCall::none;
    // The program Sub this call reached, valid for `runtime` while its subroutine table keeps
    // `generation` and size and no module namespace is active.
    const BasicRuntime* runtime = nullptr;
    std::uint64_t generation = 0;
    std::size_t subroutineCount = 0;
    const BasicSubroutine* subroutine = nullptr;
    // The provider and member name this call reached, valid while the run's registry keeps
    // `providerRegistry` as its identity (0: not resolved yet).
    std::uint64_t providerRegistry = 0;
    BasicLibraryRuntimeProvider* provider = nullptr;
    std::string providerMember;
};

struct BasicMemberCache {
    std::string writtenName;
    std::string lowercasedName;
    const BasicBuiltinProperty* property = nullptr;
    std::optional<std::string> eventKey; // set when the member is an event property
};

// The cache of a node, made on first use.
const BasicMemberCache& makeBasicMemberCache(const BasicMemberExpression& member);
BasicCallCache& makeBasicCallCache(const BasicCallExpression& call);
inline const BasicMemberCache& basicMemberCache(const BasicMemberExpression& member)
{
    return member.runtimeCache ? *member.runtimeCache : makeBasicMemberCache(member);
}
inline BasicCallCache& basicCallCache(const BasicCallExpression& call)
{
    return call.runtimeCache ? *call.runtimeCache : makeBasicCallCache(call);
}
