/*
 * Fills, on a node's first evaluation, the cache the node keeps in its runtimeCache. The cache
 * holds the callee or member name as written and lower-cased, and the built-in found under the
 * lower-cased name. Members also get an event key, and calls get an in-place array flag. Later
 * calls return the stored cache unchanged.
 */
#include "Core/BasicRuntimeCaches.hpp"

#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntime.hpp"
#include "Foundation/BasicUnicode.hpp"

const BasicMemberCache& makeBasicMemberCache(const BasicMemberExpression& member)
{
    if (!member.runtimeCache) {
        auto cache = std::make_shared<BasicMemberCache>();
        cache->writtenName = BasicRuntime::qualifiedName(member);
        cache->lowercasedName = BasicUnicode::lowercased(cache->writtenName);
        cache->property = BasicBuiltinTable::shared().property(cache->lowercasedName);
        cache->eventKey = BasicRuntime::graphicsEventName(cache->writtenName);
        member.runtimeCache = std::move(cache);
    }
    return *member.runtimeCache;
}

BasicCallCache& makeBasicCallCache(const BasicCallExpression& call)
{
    if (!call.runtimeCache) {
        auto cache = std::make_shared<BasicCallCache>();
        cache->writtenName = BasicRuntime::qualifiedName(*call.callee);
        cache->lowercasedName = BasicUnicode::lowercased(cache->writtenName);
        cache->builtin = BasicBuiltinTable::shared().member(cache->lowercasedName);
        const bool firstIsVariable =
            !call.arguments.empty() && call.arguments.front()->kind == BasicExpressionKind::variable;
        // Array.SetValue with a variable as first argument and at least three arguments is flagged
        // setValue; Array.RemoveValue needs at least two. Array.SetValue(GetList(), 1, 2) stays
        // none because its first argument is a call.
        if (firstIsVariable && cache->lowercasedName == "array.setvalue" && call.arguments.size() >= 3)
            cache->inPlaceArrayCall = BasicCallCache::InPlaceArrayCall::setValue;
        else if (firstIsVariable && cache->lowercasedName == "array.removevalue" && call.arguments.size() >= 2)
            cache->inPlaceArrayCall = BasicCallCache::InPlaceArrayCall::removeValue;
        call.runtimeCache = std::move(cache);
    }
    return *call.runtimeCache;
}
