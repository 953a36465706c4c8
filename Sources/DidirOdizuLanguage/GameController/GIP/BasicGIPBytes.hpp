#pragma once
#include <cstdint>
#include <vector>

using BasicGIPBytes = std::vector<std::uint8_t>;
