#pragma once
// PowerMouse: the pointer position in top-left screen coordinates. The language library sees
// no screen; the application hands in a reader of the platform pointer.
#include "Core/BasicLibraryRuntimeProvider.hpp"

#include <functional>
#include <optional>

struct MousePointerReading {
    double x = 0; // from the left edge of the primary screen
    double upwardY = 0; // measured upwards from the bottom of the primary screen
    double primaryScreenHeight = 0; // 0 when there is no screen
};

class MouseInfoProvider : public BasicLibraryRuntimeProvider {
public:
    using PointerReader = std::function<std::optional<MousePointerReading>()>;

    // Without a reader of its own the provider asks the shared reader; without either the
    // pointer stands at (0, 0).
    explicit MouseInfoProvider(PointerReader reader = {}) : reader_(std::move(reader)) { }

    // The reader that the application installs once for every run; an empty one removes it.
    static void setSharedPointerReader(PointerReader reader);

    std::string namespaceName() const override { return "PowerMouse"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    // The member names, lower-cased.
    static std::vector<std::string> memberNames();

    // The pointer now, through the provider's own reader or the shared one.
    MousePointerReading reading() const;

private:
    PointerReader reader_;
};
