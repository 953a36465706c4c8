#pragma once
// One immutable copy of what the canvas draws. The lists are shared with the session, so
// handing a snapshot over copies no shape or command.
#include "Core/BasicGraphicsCommand.hpp"
#include "Core/BasicGraphicsConfiguration.hpp"
#include "Core/BasicGraphicsShape.hpp"

#include <cstdint>
#include <memory>
#include <vector>

struct GraphicsCanvasSnapshot {
    BasicGraphicsConfiguration configuration;
    std::shared_ptr<const std::vector<BasicGraphicsCommand>> commands;
    std::shared_ptr<const std::vector<BasicGraphicsShape>> shapes;
    std::uint64_t revision = 0;
};
