#pragma once
// The GraphicsWindow call members: showing the window, drawing, pixels and colour texts.
#include <string>

class BasicBuiltinTable;

namespace BasicGraphicsWindowMembers {

// "#RRGGBB" of three components, each truncated toward zero and clamped to 0…255
// (NaN counts as 0, infinities saturate).
std::string colorFromRGB(double red, double green, double blue);

// "#RRGGBB" of three components drawn uniformly from the system's random source.
std::string randomColor();

// The key of the pixel table: both coordinates truncated toward zero (saturating), "x,y".
std::string pixelKey(double x, double y);

} // namespace BasicGraphicsWindowMembers

void registerGraphicsWindowBuiltins(BasicBuiltinTable& table);
