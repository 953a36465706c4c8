#pragma once

#include <string>

// A button or text box of the run: its kind, its text and the retained shape that shows it.
struct BasicControlRecord {
    enum class Kind { button, textBox, multilineTextBox };

    Kind kind = Kind::button;
    std::string text;
    std::string shapeID;

    bool operator==(const BasicControlRecord&) const = default;
};
