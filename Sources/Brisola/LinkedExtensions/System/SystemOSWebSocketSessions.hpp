#pragma once
// The WebSocket sessions one System provider opened in the application, by identifier. The lock
// is held only for a lookup, an insertion or a removal, never across a request.
#include <map>
#include <mutex>
#include <string>

#include "Capabilities/ORVOSNetworkRecords.hpp"

class SystemOSWebSocketSessions {
public:
    bool contains(const std::string& identifier);
    // The stored session (copied out under the lock); fails when there is none.
    ORVOSWebSocketSession session(const std::string& identifier);
    // Replaces an entry of the same identifier.
    void store(const ORVOSWebSocketSession& session);
    void remove(const std::string& identifier);

private:
    std::mutex lock_;
    std::map<std::string, ORVOSWebSocketSession> values_;
};
