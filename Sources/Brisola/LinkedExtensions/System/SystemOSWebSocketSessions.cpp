/*
 * Keeps the WebSocket sessions, keyed by identifier, behind one mutex that each call holds only
 * for its own lookup, insertion or erasure.
 */
#include "LinkedExtensions/System/SystemOSWebSocketSessions.hpp"

#include "LinkedExtensions/System/SystemOSSDKProviderError.hpp"

bool SystemOSWebSocketSessions::contains(const std::string& identifier)
{
    std::lock_guard guard(lock_);
    return values_.contains(identifier);
}

ORVOSWebSocketSession SystemOSWebSocketSessions::session(const std::string& identifier)
{
    std::lock_guard guard(lock_);
    const auto found = values_.find(identifier);
    // An unknown identifier is an argument error whose message is shown to the program unchanged.
    if (found == values_.end())
        throw SystemOSSDKProviderError::invalidArgument("No live WebSocket session named '" + identifier +
                                                        "' belongs to System in this host process.");
    return found->second;
}

void SystemOSWebSocketSessions::store(const ORVOSWebSocketSession& session)
{
    std::lock_guard guard(lock_);
    // A second store with the same identifier overwrites the first.
    values_.insert_or_assign(session.identifier, session);
}

void SystemOSWebSocketSessions::remove(const std::string& identifier)
{
    std::lock_guard guard(lock_);
    // Erasing an absent identifier does nothing.
    values_.erase(identifier);
}
