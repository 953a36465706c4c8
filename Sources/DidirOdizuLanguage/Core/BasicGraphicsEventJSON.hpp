#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Core/BasicGraphicsEvent.hpp"

// Graphics events as JSON objects, one per line, for tools and end-to-end tests
// that compare drawing output: {"case": "<case name>", <every field of the case>}.
// Records nest as objects with every field; an absent optional text is null;
// keys keep the order of the fields; numbers that are not finite are written as the texts "NaN", "Infinity" and
// "-Infinity"; text that is not valid UTF-8 has its bad bytes replaced.
namespace BasicGraphicsEventJSON {

std::string_view caseName(const BasicGraphicsEvent& event);
std::string_view kindName(BasicGraphicsCommand::Kind kind);

nlohmann::ordered_json toJSON(const BasicGraphicsConfiguration& configuration);
nlohmann::ordered_json toJSON(const BasicGraphicsShape& shape);
nlohmann::ordered_json toJSON(const BasicGraphicsCommand& command);
nlohmann::ordered_json toJSON(const BasicGraphicsEvent& event);

// The event as one line of JSON, without the line feed.
std::string line(const BasicGraphicsEvent& event);

} // namespace BasicGraphicsEventJSON
