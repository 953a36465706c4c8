#pragma once
// The Controls object: buttons and text boxes of a run.
#include <optional>
#include <string>

class BasicRuntime;

// The id of the topmost visible control whose shape contains the point, or nothing.
std::optional<std::string> basicControlAt(const BasicRuntime& runtime, double x, double y);
