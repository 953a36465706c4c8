/*
 * Adapts one namespace served by a session to the interpreter's provider interface: each call
 * forwards to the stored session with the stored namespace name, so several providers could share
 * one session.
 */
#pragma once
// The provider the interpreter calls for a native library loaded in its own Brisola process.
#include <memory>
#include <string>

#include "Core/BasicLibraryRuntimeProvider.hpp"
#include "Packages/HostLink/BasicSwiftLibraryXPCSession.hpp"

class BasicSwiftLibraryXPCProvider : public BasicLibraryRuntimeProvider {
public:
    BasicSwiftLibraryXPCProvider(std::string namespaceName, std::shared_ptr<BasicSwiftLibraryXPCSession> session)
        : namespace_(std::move(namespaceName)), session_(std::move(session))
    {
    }

    std::string namespaceName() const override { return namespace_; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override
    {
        // Errors from the session (timeout, lost connection, host-reported failures) propagate to
        // the interpreter unchanged.
        return session_->invoke(namespace_, member, arguments);
    }
    // A failed read gives no value.
    std::optional<BasicRuntimeValue> value(const std::string& property) override
    {
        try {
            return session_->getProperty(namespace_, property);
        } catch (const std::exception&) {
            // This catches every std::exception, including a timeout or an invalidated connection,
            // so a dead host reads as an absent property.
            return std::nullopt;
        }
    }
    bool setValue(const BasicRuntimeValue& newValue, const std::string& property) override
    {
        // False when the host reports the property unhandled; transport and host errors still
        // throw.
        return session_->setProperty(namespace_, property, newValue);
    }

    const std::shared_ptr<BasicSwiftLibraryXPCSession>& session() const { return session_; }

private:
    std::string namespace_;
    std::shared_ptr<BasicSwiftLibraryXPCSession> session_;
};
