#pragma once
// GameWindow (the graphics window's settings as properties) and GameControls (identified shapes
// standing in for controls). Both speak to the window only through graphics events; neither
// reads input.
#include "Core/BasicArgumentReaders.hpp"
#include "Core/BasicGraphicsConfiguration.hpp"
#include "Core/BasicGraphicsShape.hpp"
#include "Core/BasicLibraryRuntimeProvider.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

struct BasicGraphicsEvent;

using BasicGraphicsWindowHandler = std::function<void(const BasicGraphicsEvent&)>;

// The window settings shared by the pair of one run.
class GameWindowProviderState {
public:
    explicit GameWindowProviderState(BasicGraphicsWindowHandler handler);

    BasicGraphicsConfiguration configuration() const;
    // Applies `change` to the settings; when it returns true the whole configuration is sent
    // to the window, still under the lock. Returns what `change` returned.
    bool change(const std::function<bool(BasicGraphicsConfiguration&)>& change);

private:
    mutable std::recursive_mutex lock_;
    BasicGraphicsConfiguration stored_;
    BasicGraphicsWindowHandler handler_;
};

class GameWindowPropertiesProvider : public BasicLibraryRuntimeProvider {
public:
    explicit GameWindowPropertiesProvider(std::shared_ptr<GameWindowProviderState> state) : state_(std::move(state)) { }

    std::string namespaceName() const override { return "GameWindow"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    // The member names, lower-cased.
    static std::vector<std::string> memberNames();
    std::optional<BasicRuntimeValue> value(const std::string& property) override;
    bool setValue(const BasicRuntimeValue& newValue, const std::string& property) override;

private:
    std::shared_ptr<GameWindowProviderState> state_;
};

class GameControlsProvider : public BasicLibraryRuntimeProvider {
public:
    // Argument failures: BasicExtensionError, "GameControls.<member> ...".
    static const BasicArgumentForm argumentForm;

    explicit GameControlsProvider(BasicGraphicsWindowHandler handler) : handler_(std::move(handler)) { }

    std::string namespaceName() const override { return "GameControls"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;

    // The shape every adding member starts from.
    static BasicGraphicsShape baseShape(std::string identifier, BasicGraphicsShape::Kind kind);

    // The member names, lower-cased.
    static std::vector<std::string> memberNames();

private:
    friend struct GameControlsRows;
    void store(const BasicGraphicsShape& shape);

    BasicGraphicsWindowHandler handler_;
    std::mutex counterLock_;
    std::int64_t nextID_ = 1;
    std::mutex cacheLock_;
    std::unordered_map<std::string, BasicGraphicsShape> cache_;
};

struct BasicDataGameWindowProviders {
    BasicDataGameWindowProviders() = delete;
    // GameWindow and GameControls over one new window state.
    static std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>> make(BasicGraphicsWindowHandler handler);
};
