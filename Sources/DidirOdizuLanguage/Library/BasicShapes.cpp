// The Shapes members that create, read and remove retained shapes.
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntime.hpp"
#include "Library/BasicShapeRegistry.hpp"

namespace {

using Kind = BasicGraphicsShape::Kind;
namespace Registry = BasicShapeRegistry;

// The size is passed on as read; addShape turns negative sizes into 0.
BasicValue addRectangle(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const double width = call.number(0);
    const double height = call.number(1);
    return BasicValue::text(Registry::addShape(runtime, Kind::rectangle, width, height));
}

BasicValue addEllipse(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const double width = call.number(0);
    const double height = call.number(1);
    return BasicValue::text(Registry::addShape(runtime, Kind::ellipse, width, height));
}

BasicValue addTriangle(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    // addPolygonShape pairs the values as x, y corners and drops a trailing odd value.
    const std::vector<double> corners = call.numbers(6);
    return BasicValue::text(Registry::addPolygonShape(runtime, Kind::triangle, corners));
}

BasicValue addLine(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::vector<double> ends = call.numbers(4);
    return BasicValue::text(Registry::addPolygonShape(runtime, Kind::line, ends));
}

BasicValue addText(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    return BasicValue::text(Registry::addTextShape(runtime, call.string(0)));
}

// Every getter below works on a copy of the record and fails with the unknown-shape message when
// the name does not resolve.
BasicGraphicsShape namedShape(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    return Registry::shape(runtime, call.string(0));
}

// The getters return record fields unchanged; only zIndex needs an explicit conversion to double.
BasicValue getLeft(BasicRuntime& r, const BasicBuiltinCall& c) { return BasicValue::number(namedShape(r, c).x); }
BasicValue getTop(BasicRuntime& r, const BasicBuiltinCall& c) { return BasicValue::number(namedShape(r, c).y); }
BasicValue getWidth(BasicRuntime& r, const BasicBuiltinCall& c) { return BasicValue::number(namedShape(r, c).width); }
BasicValue getHeight(BasicRuntime& r, const BasicBuiltinCall& c) { return BasicValue::number(namedShape(r, c).height); }
BasicValue getOpacity(BasicRuntime& r, const BasicBuiltinCall& c)
{
    return BasicValue::number(namedShape(r, c).opacity);
}
BasicValue getText(BasicRuntime& r, const BasicBuiltinCall& c) { return BasicValue::text(namedShape(r, c).text); }
BasicValue getFillColor(BasicRuntime& r, const BasicBuiltinCall& c)
{
    return BasicValue::text(namedShape(r, c).fillColor);
}
BasicValue getOutlineColor(BasicRuntime& r, const BasicBuiltinCall& c)
{
    return BasicValue::text(namedShape(r, c).strokeColor);
}
BasicValue getOutlineThickness(BasicRuntime& r, const BasicBuiltinCall& c)
{
    return BasicValue::number(namedShape(r, c).strokeWidth);
}
BasicValue getFontSize(BasicRuntime& r, const BasicBuiltinCall& c)
{
    return BasicValue::number(namedShape(r, c).fontSize);
}
BasicValue getZIndex(BasicRuntime& r, const BasicBuiltinCall& c)
{
    return BasicValue::number(static_cast<double>(namedShape(r, c).zIndex));
}

BasicValue getColor(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const BasicGraphicsShape shape = namedShape(runtime, call);
    // Text and line shapes keep their visible colour in strokeColor, and their fill is
    // "Transparent" at creation, so GetColor reports the stroke for them and the fill for every
    // other kind.
    const bool strokeOnly = shape.kind == Kind::text || shape.kind == Kind::line;
    return BasicValue::text(strokeOnly ? shape.strokeColor : shape.fillColor);
}

BasicValue animationCount(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    // Example: a 4 × 2 sprite grid gives 8.
    const BasicGraphicsShape shape = namedShape(runtime, call);
    // Computed in double: the grid of a record is at least 1 × 1 and never overflows here.
    return BasicValue::number(static_cast<double>(shape.spriteColumns) * static_cast<double>(shape.spriteRows));
}

BasicValue remove(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    // The result of removeShape is dropped, so removing an unknown name does nothing and still
    // returns the empty value.
    Registry::removeShape(runtime, call.string(0));
    return BasicValue();
}

} // namespace

void registerShapesImageBuiltins(BasicBuiltinTable& table);

void registerShapesBuiltins(BasicBuiltinTable& table)
{
    registerShapesImageBuiltins(table);
    table.addMember("Shapes.AddRectangle", addRectangle);
    table.addMember("Shapes.AddEllipse", addEllipse);
    table.addMember("Shapes.AddTriangle", addTriangle);
    table.addMember("Shapes.AddLine", addLine);
    table.addMember("Shapes.AddText", addText);
    table.addMember("Shapes.GetLeft", getLeft);
    table.addMember("Shapes.GetTop", getTop);
    // The same handler is registered under every alias in the list, so all spellings behave
    // identically; AnimationCount below works the same way.
    for (const char* name : {"Shapes.GetWidth", "Shapes.Width", "LDShapes.Width"}) table.addMember(name, getWidth);
    for (const char* name : {"Shapes.GetHeight", "Shapes.Height", "LDShapes.Height"}) table.addMember(name, getHeight);
    table.addMember("Shapes.GetOpacity", getOpacity);
    table.addMember("Shapes.GetText", getText);
    table.addMember("Shapes.GetColor", getColor);
    table.addMember("Shapes.GetFillColor", getFillColor);
    table.addMember("Shapes.GetOutlineColor", getOutlineColor);
    table.addMember("Shapes.GetOutlineThickness", getOutlineThickness);
    table.addMember("Shapes.GetFontSize", getFontSize);
    table.addMember("Shapes.GetZIndex", getZIndex);
    table.addMember("Shapes.AnimationCount", animationCount);
    table.addMember("LDShapes.AnimationCount", animationCount);
    table.addMember("Shapes.Remove", remove);
}
