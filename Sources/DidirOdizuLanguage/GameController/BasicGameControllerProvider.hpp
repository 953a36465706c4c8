#pragma once
// The GameController namespace: a stateless view over the run's shared controller state.
#include "Core/BasicLibraryRuntimeProvider.hpp"
#include "GameController/BasicGameControllerState.hpp"

#include <memory>

class BasicGameControllerProvider : public BasicLibraryRuntimeProvider {
public:
    // A null state is replaced by a fresh, empty one (every query then reports no controller).
    explicit BasicGameControllerProvider(std::shared_ptr<BasicGameControllerState> state);

    std::string namespaceName() const override { return "GameController"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    // The member names, lower-cased.
    static std::vector<std::string> memberNames();
    std::optional<BasicRuntimeValue> value(const std::string& property) override;
    // Every property is read-only.

    const std::shared_ptr<BasicGameControllerState>& state() const noexcept { return state_; }

private:
    std::shared_ptr<BasicGameControllerState> state_;
};
