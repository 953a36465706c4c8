/*
 * Maps each shape kind to and from its text name through one shared table, and builds shapes whose
 * sprite fields are clamped into range at construction. Both name lookups scan the table linearly.
 * The full constructor stores every field and then normalises the sprite grid, frame and interval.
 */
#include "Core/BasicGraphicsShape.hpp"

#include <array>
#include <cmath>
#include <utility>

namespace {

// One entry per Kind, in enum order. Both lookups search only this table, so a kind added to the
// enum without an entry here gets the fallback name and can never be parsed back from text.
constexpr std::array<std::pair<BasicGraphicsShape::Kind, std::string_view>, 9> kindNames{{
    {BasicGraphicsShape::Kind::rectangle, "rectangle"},
    {BasicGraphicsShape::Kind::ellipse, "ellipse"},
    {BasicGraphicsShape::Kind::text, "text"},
    {BasicGraphicsShape::Kind::image, "image"},
    {BasicGraphicsShape::Kind::triangle, "triangle"},
    {BasicGraphicsShape::Kind::line, "line"},
    {BasicGraphicsShape::Kind::button, "button"},
    {BasicGraphicsShape::Kind::textBox, "textBox"},
    {BasicGraphicsShape::Kind::multilineTextBox, "multilineTextBox"},
}};

} // namespace

std::string_view BasicGraphicsShape::kindRawValue(Kind kind)
{
    for (const auto& [candidate, name] : kindNames) {
        if (candidate == kind) return name;
    }
    // Reached only for a Kind value missing from the table, such as one cast from an out-of-range
    // integer; it reports the name of the default kind.
    return "rectangle";
}

std::optional<BasicGraphicsShape::Kind> BasicGraphicsShape::kindFromRawValue(std::string_view rawValue)
{
    for (const auto& [kind, name] : kindNames) {
        // The comparison is byte-exact, so "Rectangle" or "RECTANGLE" gives nothing.
        if (name == rawValue) return kind;
    }
    return std::nullopt;
}

BasicGraphicsShape::BasicGraphicsShape(std::string id_, Kind kind_, double x_, double y_, double width_, double height_,
                                       std::string text_, std::optional<std::string> imagePath_,
                                       std::vector<BasicGraphicsPoint> points_, std::string fillColor_,
                                       std::string strokeColor_, double strokeWidth_, std::string fontName_,
                                       double fontSize_, bool fontBold_, bool fontItalic_, double rotation_,
                                       double opacity_, bool isVisible_, std::int64_t zIndex_,
                                       std::int64_t spriteColumns_, std::int64_t spriteRows_, std::int64_t spriteFrame_,
                                       bool spriteRepeats_, bool spritePaused_, double spriteIntervalMilliseconds_)
    : id(std::move(id_)), kind(kind_), x(x_), y(y_), width(width_), height(height_), text(std::move(text_)),
      imagePath(std::move(imagePath_)), points(std::move(points_)), fillColor(std::move(fillColor_)),
      strokeColor(std::move(strokeColor_)), strokeWidth(strokeWidth_), fontName(std::move(fontName_)),
      fontSize(fontSize_), fontBold(fontBold_), fontItalic(fontItalic_), rotation(rotation_), opacity(opacity_),
      isVisible(isVisible_), zIndex(zIndex_), spriteColumns(spriteColumns_), spriteRows(spriteRows_),
      spriteFrame(spriteFrame_), spriteRepeats(spriteRepeats_), spritePaused(spritePaused_),
      spriteIntervalMilliseconds(spriteIntervalMilliseconds_)
{
    // Runs after every member is initialised. For example, a shape built with columns 0, frame -3
    // and interval NaN ends with columns 1, frame 1 and interval 0.
    normalizeSpriteFields();
}

void BasicGraphicsShape::normalizeSpriteFields()
{
    // Values below 1 become 1. There is no upper bound, so a frame larger than columns times rows
    // is kept as given.
    if (spriteColumns < 1) spriteColumns = 1;
    if (spriteRows < 1) spriteRows = 1;
    if (spriteFrame < 1) spriteFrame = 1;
    // NaN compares false with everything, so it needs its own test. Both -5 and NaN become 0,
    // while positive infinity is kept.
    if (std::isnan(spriteIntervalMilliseconds) || spriteIntervalMilliseconds < 0) spriteIntervalMilliseconds = 0;
}
