/*
 * Gives tests a fake host. handler() yields a callable that appends each capability, operation and
 * payload to a mutex-guarded list, then throws the scripted failure or returns the scripted reply
 * as bytes. bound() runs a body under that handler with every catalogue capability declared.
 * requests() returns a copy of the record, so it can be read while other threads still call the
 * handler.
 */
#pragma once
// A request handler that records what reaches it and answers with a scripted reply or failure.
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ORVOSCapabilityRuntime.hpp"

struct RecordedRequest {
    std::string capability;
    std::string operation;
    std::string payload;
};

class RecordingHandler {
public:
    // Read on each call, so changing it between requests changes the later replies. It is ignored
    // while failure is set.
    std::string reply;
    std::optional<std::string> failure; // thrown as a plain error with this description

    ORVOSRequestHandler handler()
    {
        // The lambda captures this, so the recorder must outlive every use of the returned
        // handler, including uses on worker threads.
        return [this](const std::string& capability, const std::string& operation, const ORVOSBytes& payload) {
            std::lock_guard guard(lock_);
            // The request is recorded before the failure check, so refused calls show up in
            // requests() as well.
            requests_.push_back({capability, operation, std::string(payload.begin(), payload.end())});
            if (failure) throw std::runtime_error(*failure);
            return ORVOSBytes(reply.begin(), reply.end());
        };
    }

    std::vector<RecordedRequest> requests() const
    {
        std::lock_guard guard(lock_);
        // Returns a copy taken under the lock, so callers never touch the vector while the handler
        // appends to it.
        return requests_;
    }

    // Runs `body` with this handler bound and every capability of the catalogue declared.
    template <class Body> decltype(auto) bound(Body&& body)
    {
        return ORVOSCapabilityRuntime::withRequestHandler(handler(), allCapabilities(), std::forward<Body>(body));
    }

    static std::set<std::string> allCapabilities();

private:
    mutable std::mutex lock_;
    std::vector<RecordedRequest> requests_;
};

inline std::set<std::string> RecordingHandler::allCapabilities()
{
    return {"system.info",
            "system.power",
            "system.display",
            "clipboard.text",
            "applications.open",
            "sharing.sheet",
            "audio.system",
            "files.user-selected",
            "files.bookmarks",
            "network.https",
            "network.websocket",
            "notifications.local",
            "devices.game-controller",
            "audio.media",
            "devices.usb",
            "devices.bluetooth",
            "devices.camera",
            "native-ui.alert",
            "native-ui.confirm",
            "native-ui.window",
            "native-ui.sheet",
            "native-ui.context-menu",
            "native-ui.menu",
            "native-ui.dialog",
            "native-ui.progress"};
}

// Copies the characters into a byte buffer, for payloads and for comparisons with replies.
inline ORVOSBytes bytesOf(std::string_view text) { return ORVOSBytes(text.begin(), text.end()); }
