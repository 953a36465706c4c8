/*
 * Implements the GraphicsWindow members of the language. Each handler reads its arguments from the
 * builtin call, builds a BasicGraphicsCommand or event, hands it to the runtime through
 * emitGraphics and returns an empty value. Drawing commands take the pen colour, brush colour and
 * pen width from the run's library state, and text commands take their font from the run's
 * graphics configuration. SetPixel records each pixel's colour in a table keyed by pixelKey, so
 * GetPixel can answer without asking the display; Clear empties that table together with the shape
 * records. Registration binds the member names, and several names share one handler that tells the
 * variants apart by the lowercased call name.
 */
#include "Library/BasicGraphicsWindowMembers.hpp"

#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntime.hpp"
#include "Foundation/BasicNumberText.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Library/BasicImageMetadata.hpp"
#include "Library/BasicImageResolution.hpp"
#include "Library/BasicLibraryState.hpp"
#include "Library/BasicMathMembers.hpp"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace BasicGraphicsWindowMembers {

namespace {

// The value is saturated to a 64-bit integer before clamping; for example 300.7 becomes 300 and
// then 255, and 12.9 becomes 12.
int colorComponent(double value)
{
    return static_cast<int>(std::clamp<std::int64_t>(BasicNumberText::saturatingInt64(value), 0, 255));
}

std::string hexColor(int red, int green, int blue)
{
    // Each component is already in 0…255, so %02X always writes exactly two digits and the text
    // fits in seven characters plus the terminator; for example (255, 128, 0) gives "#FF8000".
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", red, green, blue);
    return text;
}

} // namespace

std::string colorFromRGB(double red, double green, double blue)
{
    return hexColor(colorComponent(red), colorComponent(green), colorComponent(blue));
}

std::string randomColor()
{
    auto component = [] {
        return static_cast<int>(BasicMathMembers::uniformBelow(256, BasicMathMembers::systemRandomWord));
    };
    // The components are drawn in separate statements, so red is always the first draw, green the
    // second and blue the third; written as arguments to hexColor, their order would be
    // unspecified.
    const int red = component();
    const int green = component();
    const int blue = component();
    return hexColor(red, green, blue);
}

std::string pixelKey(double x, double y)
{
    // For example (3.9, -2.5) gives "3,-2". Points that truncate to the same integers share one
    // entry, so a SetPixel at x 3.2 overwrites one made at x 3.8.
    std::string key;
    BasicNumberText::appendInteger(key, BasicNumberText::saturatingInt64(x));
    key += ',';
    BasicNumberText::appendInteger(key, BasicNumberText::saturatingInt64(y));
    return key;
}

} // namespace BasicGraphicsWindowMembers

namespace {

using Kind = BasicGraphicsCommand::Kind;

// A command with the plain font and the run's pen, brush and pen width.
BasicGraphicsCommand statePenCommand(const BasicRuntime& runtime, Kind kind)
{
    BasicGraphicsCommand command;
    command.kind = kind;
    command.penColor = BasicLibraryState::of(runtime).penColor;
    command.brushColor = BasicLibraryState::of(runtime).brushColor;
    command.penWidth = BasicLibraryState::of(runtime).penWidth;
    // This is the plain font; the text handlers overwrite it afterwards through useWindowFont.
    command.fontName = "Arial";
    command.fontSize = 12;
    return command;
}

// Must run after statePenCommand, because it replaces the plain font that statePenCommand sets
// with the configuration's name, size, bold and italic.
void useWindowFont(const BasicRuntime& runtime, BasicGraphicsCommand& command)
{
    const BasicGraphicsConfiguration& configuration = runtime.graphicsConfiguration;
    command.fontName = configuration.fontName;
    command.fontSize = configuration.fontSize;
    command.fontBold = configuration.fontBold;
    command.fontItalic = configuration.fontItalic;
}

// Every drawing handler ends here. It takes the command by value so callers can move their built
// command in, and it returns the empty value to the program.
BasicValue draw(BasicRuntime& runtime, BasicGraphicsCommand command)
{
    runtime.emitGraphics(BasicGraphicsEvent::draw(std::move(command)));
    return BasicValue();
}

BasicValue showMessage(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    std::string text = call.string(0);
    std::string title = call.string(1);
    // Only an event is emitted; no library state records the message.
    runtime.emitGraphics(BasicGraphicsEvent::showMessage(std::move(text), std::move(title)));
    return BasicValue();
}

BasicValue show(BasicRuntime& runtime, const BasicBuiltinCall&)
{
    // The runtime's visibility flag and the emitted event always carry the same value; hide
    // mirrors this with false.
    runtime.graphicsWindowVisible = true;
    runtime.emitGraphics(BasicGraphicsEvent::visibilityChanged(true));
    return BasicValue();
}

BasicValue hide(BasicRuntime& runtime, const BasicBuiltinCall&)
{
    runtime.graphicsWindowVisible = false;
    runtime.emitGraphics(BasicGraphicsEvent::visibilityChanged(false));
    return BasicValue();
}

BasicValue clear(BasicRuntime& runtime, const BasicBuiltinCall&)
{
    // Shapes, their drawing order and the pixel table are cleared together, so after Clear,
    // GetPixel returns the background colour for every point.
    BasicLibraryState::of(runtime).graphicsShapes.clear();
    BasicLibraryState::of(runtime).graphicsShapeOrder.clear();
    BasicLibraryState::of(runtime).graphicsPixels.clear();
    runtime.emitGraphics(BasicGraphicsEvent::clear());
    return BasicValue();
}

BasicValue drawLine(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const double x1 = call.number(0);
    const double y1 = call.number(1);
    const double x2 = call.number(2);
    const double y2 = call.number(3);
    // A line command uses x, y as its first end and x2, y2 as its second.
    BasicGraphicsCommand command = statePenCommand(runtime, Kind::line);
    command.x = x1;
    command.y = y1;
    command.x2 = x2;
    command.y2 = y2;
    return draw(runtime, std::move(command));
}

BasicValue triangle(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::vector<double> corners = call.numbers(6);
    // One handler serves both DrawTriangle and FillTriangle. The name is lowercased first, so the
    // comparison matches whatever case the call name carries.
    const bool filled = BasicUnicode::lowercased(call.name) == "graphicswindow.filltriangle";
    BasicGraphicsCommand command = statePenCommand(runtime, filled ? Kind::filledTriangle : Kind::triangle);
    // The six numbers are taken in pairs as the three corners, in argument order.
    command.points = {{corners[0], corners[1]}, {corners[2], corners[3]}, {corners[4], corners[5]}};
    return draw(runtime, std::move(command));
}

// DrawRectangle, FillRectangle, DrawEllipse and FillEllipse.
BasicValue box(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const double x = call.number(0);
    const double y = call.number(1);
    const double width = call.number(2);
    const double height = call.number(3);
    // The kind comes from the lowercased name: "fill" picks the filled variant, and "ellipse"
    // switches from rectangle to ellipse. For example "GraphicsWindow.FillEllipse" gives
    // filledEllipse and "GraphicsWindow.DrawRectangle" gives rectangle.
    const std::string name = BasicUnicode::lowercased(call.name);
    const bool filled = name.find("fill") != std::string::npos;
    Kind kind = filled ? Kind::filledRectangle : Kind::rectangle;
    if (name.find("ellipse") != std::string::npos) kind = filled ? Kind::filledEllipse : Kind::ellipse;
    BasicGraphicsCommand command = statePenCommand(runtime, kind);
    command.x = x;
    command.y = y;
    command.width = width;
    command.height = height;
    return draw(runtime, std::move(command));
}

BasicValue setPixel(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const double x = call.number(0);
    const double y = call.number(1);
    std::string color = call.string(2);
    // The colour text is stored under the truncated key before drawing, so a later GetPixel at the
    // same point returns exactly this text, unchanged.
    BasicLibraryState::of(runtime).graphicsPixels[BasicGraphicsWindowMembers::pixelKey(x, y)] = color;
    BasicGraphicsCommand command = statePenCommand(runtime, Kind::pixel);
    command.x = x;
    command.y = y;
    // Pen and brush both take the pixel's colour, and the width is 1; the run's pen state is
    // overridden only for this command.
    command.penColor = color;
    command.brushColor = std::move(color);
    command.penWidth = 1;
    return draw(runtime, std::move(command));
}

BasicValue getPixel(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const double x = call.number(0);
    const double y = call.number(1);
    // Looks up the same truncated key that SetPixel writes. Points never set, or set before a
    // Clear, give the configured background colour, and lines or shapes drawn over a point do not
    // change this answer.
    const auto pixel = BasicLibraryState::of(runtime).graphicsPixels.find(BasicGraphicsWindowMembers::pixelKey(x, y));
    if (pixel != BasicLibraryState::of(runtime).graphicsPixels.end()) return BasicValue::text(pixel->second);
    return BasicValue::text(runtime.graphicsConfiguration.backgroundColor);
}

BasicValue getColorFromRGB(BasicRuntime&, const BasicBuiltinCall& call)
{
    const double red = call.number(0);
    const double green = call.number(1);
    const double blue = call.number(2);
    return BasicValue::text(BasicGraphicsWindowMembers::colorFromRGB(red, green, blue));
}

BasicValue getRandomColor(BasicRuntime&, const BasicBuiltinCall&)
{
    return BasicValue::text(BasicGraphicsWindowMembers::randomColor());
}

BasicValue drawText(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const double x = call.number(0);
    const double y = call.number(1);
    std::string text = call.string(2);
    BasicGraphicsCommand command = statePenCommand(runtime, Kind::text);
    // Text uses the window's font rather than the plain font from statePenCommand.
    useWindowFont(runtime, command);
    command.x = x;
    command.y = y;
    command.text = std::move(text);
    return draw(runtime, std::move(command));
}

// (x, y, width, text) or (x, y, width, height, text); the short form reaches the window's bottom.
BasicValue drawBoundText(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    // Four or fewer arguments select the short form, in which the text is argument 3 and the
    // height is the window height minus y. For example, a window height of 480 and y of 100 give
    // 380, and a y beyond 480 gives a negative height that is clamped to 0.
    const bool shortForm = call.count() <= 4;
    std::string text = call.string(shortForm ? 3 : 4);
    double height = shortForm ? runtime.graphicsConfiguration.height - call.number(1) : call.number(3);
    if (height < 0) height = 0;
    const double x = call.number(0);
    const double y = call.number(1);
    double width = call.number(2);
    // Like the height, the width placed in the command is never negative.
    if (width < 0) width = 0;
    BasicGraphicsCommand command = statePenCommand(runtime, Kind::boundText);
    useWindowFont(runtime, command);
    command.x = x;
    command.y = y;
    command.width = width;
    command.height = height;
    command.text = std::move(text);
    return draw(runtime, std::move(command));
}

// DrawImage (path, x, y) at the image's own size, DrawResizedImage (path, x, y, width, height).
BasicValue drawImage(BasicRuntime& runtime, const BasicBuiltinCall& call, bool resized)
{
    // The path goes through resolvedImageURL, so a loaded image name, a web address or a local
    // path all work; a web address is downloaded before the existence check.
    const std::string path = call.string(0);
    const std::filesystem::path file = resolvedImageURL(runtime, path);
    std::error_code error;
    // An error reported by exists counts as not found and raises the same language error.
    if (!std::filesystem::exists(file, error))
        throw runtime.runtimeError(std::string(call.name) + " could not find image '" + path + "'.");
    // DrawImage falls back to 64 by 64 when no size can be read from the file's header.
    double width = 64;
    double height = 64;
    if (resized) {
        width = call.number(3);
        height = call.number(4);
    } else if (const std::optional<BasicImagePixelSize> size = BasicImageMetadata::pixelSize(file)) {
        width = size->width;
        height = size->height;
    }
    const double x = call.number(1);
    const double y = call.number(2);
    BasicGraphicsCommand command;
    command.kind = Kind::image;
    command.x = x;
    command.y = y;
    command.width = width >= 1 ? width : 1; // NaN too becomes 1
    command.height = height >= 1 ? height : 1;
    // Image commands use fixed pen, brush and font values rather than the run's pen state.
    command.penColor = "Black";
    command.brushColor = "White";
    command.penWidth = 1;
    command.fontName = "Arial";
    command.fontSize = 12;
    command.imagePath = file.string();
    return draw(runtime, std::move(command));
}

} // namespace

// The triangle and box handlers are registered under several names and tell them apart through
// call.name; DrawImage and DrawResizedImage share drawImage through lambdas that fix the resized
// flag.
void registerGraphicsWindowBuiltins(BasicBuiltinTable& table)
{
    table.addMember("GraphicsWindow.ShowMessage", showMessage);
    table.addMember("GraphicsWindow.Show", show);
    table.addMember("GraphicsWindow.Hide", hide);
    table.addMember("GraphicsWindow.Clear", clear);
    table.addMember("GraphicsWindow.DrawLine", drawLine);
    table.addMember("GraphicsWindow.DrawTriangle", triangle);
    table.addMember("GraphicsWindow.FillTriangle", triangle);
    table.addMember("GraphicsWindow.DrawRectangle", box);
    table.addMember("GraphicsWindow.FillRectangle", box);
    table.addMember("GraphicsWindow.DrawEllipse", box);
    table.addMember("GraphicsWindow.FillEllipse", box);
    table.addMember("GraphicsWindow.SetPixel", setPixel);
    table.addMember("GraphicsWindow.GetPixel", getPixel);
    table.addMember("GraphicsWindow.GetColorFromRGB", getColorFromRGB);
    table.addMember("GraphicsWindow.GetRandomColor", getRandomColor);
    table.addMember("GraphicsWindow.DrawText", drawText);
    table.addMember("GraphicsWindow.DrawBoundText", drawBoundText);
    table.addMember("GraphicsWindow.DrawImage", [](BasicRuntime& runtime, const BasicBuiltinCall& call) {
        return drawImage(runtime, call, false);
    });
    table.addMember("GraphicsWindow.DrawResizedImage",
                    [](BasicRuntime& runtime, const BasicBuiltinCall& call) { return drawImage(runtime, call, true); });
}
