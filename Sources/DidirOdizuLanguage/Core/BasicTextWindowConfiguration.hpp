#pragma once

#include <cstdint>
#include <string>

// The TextWindow's settings as the run state keeps them. A default-constructed
// configuration holds the values every run starts with.
struct BasicTextWindowConfiguration {
    double top = 20;
    double left = 20;
    std::string title = "TextWindow";
    std::int64_t cursorLeft = 0;
    std::int64_t cursorTop = 0;
    std::string foregroundColor = "White";
    std::string backgroundColor = "Black";

    bool operator==(const BasicTextWindowConfiguration&) const = default;
};
