#pragma once
// "System": the OS SDK for BASIC programs. Each member reads its arguments, makes its checks and
// asks one facade of the OS SDK, so every operating-system effect is the application's, under
// the capabilities the linked package declared. The only state is the table of WebSocket
// sessions this provider opened; copies share it.
#include <memory>

#include "Core/BasicLibraryRuntimeProvider.hpp"
#include "LinkedExtensions/System/SystemOSWebSocketSessions.hpp"

class SystemOSSDKArguments;

class SystemOSSDKProvider final : public BasicLibraryRuntimeProvider {
public:
    static constexpr std::string_view providerVersion = "0.0.2";
    // Every member name, as documented.
    static const std::vector<std::string_view>& memberNames();

    std::string namespaceName() const override { return "System"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    std::optional<BasicRuntimeValue> value(const std::string& property) override;
    bool setValue(const BasicRuntimeValue& newValue, const std::string& property) override;

    SystemOSWebSocketSessions& webSockets() { return *webSockets_; }

private:
    std::shared_ptr<SystemOSWebSocketSessions> webSockets_ = std::make_shared<SystemOSWebSocketSessions>();
};

// One member: reads `arguments`, calls its facade, converts the answer.
using SystemOSSDKMember = BasicRuntimeValue (*)(SystemOSSDKProvider&, const SystemOSSDKArguments&);
struct SystemOSSDKMemberRow {
    std::string_view name;
    SystemOSSDKMember body;
};

// The members that move data (files, bookmarks, HTTPS, WebSockets, notifications) and those of
// the system, its interface and devices.
const std::vector<SystemOSSDKMemberRow>& systemOSSDKDataMembers();
const std::vector<SystemOSSDKMemberRow>& systemOSSDKInterfaceMembers();
