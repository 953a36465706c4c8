#pragma once

#include <string>

// The graphics window's settings. A default-constructed configuration holds
// the values every run starts with.
struct BasicGraphicsConfiguration {
    std::string title = "GraphicsWindow";
    double width = 640;
    double height = 480;
    double top = 20;
    double left = 20;
    bool canResize = true;
    std::string backgroundColor = "White";
    std::string fontName = "Arial";
    double fontSize = 12;
    bool fontBold = false;
    bool fontItalic = false;

    bool operator==(const BasicGraphicsConfiguration&) const = default;
};
