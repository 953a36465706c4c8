/*
 * Reads colour texts into red, green, blue and opacity bytes, converts between those bytes and
 * hue, saturation and lightness, and answers the LDColours members from a table keyed by
 * lower-cased name. Every member that takes a colour passes its first argument through components,
 * which maps a few English names to hex, strips '#' and decodes six or eight hex digits. Anything
 * else reads as grey. Colours returned to the program are built by hexText. invoke looks the
 * member up case-insensitively and returns nothing for an unknown name.
 */
#include "ExtensionProviders/ColorCompatibilityProvider.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"
#include "Foundation/BasicMemberTable.hpp"
#include "Foundation/BasicPercentEncoding.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>

namespace {

// Lookup is done on the lower-cased text, so "Orange" and "ORANGE" both find "#FFA500". Both
// spellings of grey give the same value.
const std::map<std::string, std::string, std::less<>>& namedColours()
{
    static const std::map<std::string, std::string, std::less<>> names = {
        {"red", "#FF0000"},   {"green", "#008000"},  {"blue", "#0000FF"},   {"white", "#FFFFFF"},
        {"black", "#000000"}, {"yellow", "#FFFF00"}, {"orange", "#FFA500"}, {"purple", "#800080"},
        {"gray", "#808080"},  {"grey", "#808080"},   {"cyan", "#00FFFF"},
    };
    return names;
}

struct HSL {
    double hue = 0, saturation = 0, lightness = 0;
};

HSL hsl(const std::array<int, 4>& rgba)
{
    const double r = rgba[0] / 255.0, g = rgba[1] / 255.0, b = rgba[2] / 255.0;
    const double high = std::max({r, g, b}), low = std::min({r, g, b});
    const double d = high - low;
    HSL result;
    result.lightness = (high + low) / 2;
    // Equal channels (any grey, black or white) have no hue or saturation. Returning here also
    // avoids the saturation division, whose divisor is zero when lightness is 0 or 1.
    if (d == 0) return result;
    result.saturation = d / (1 - std::fabs(2 * result.lightness - 1));
    double sixths;
    // The largest channel picks the sixth of the colour wheel. fmod can leave a negative value in
    // the red case, which the step below wraps into 0...360.
    if (high == r)
        sixths = std::fmod((g - b) / d, 6);
    else if (high == g)
        sixths = (b - r) / d + 2;
    else
        sixths = (r - g) / d + 4;
    result.hue = sixths * 60;
    if (result.hue < 0) result.hue += 360;
    return result;
}

// Each part is clamped to 0...255 and written as two upper-case hex digits, so the buffer needs
// room only for two digits and the terminator.
std::string hexText(const std::vector<long long>& parts)
{
    std::string out = "#";
    char buffer[4];
    for (long long part : parts) {
        std::snprintf(buffer, sizeof buffer, "%02X", static_cast<unsigned>(std::clamp(part, 0LL, 255LL)));
        out += buffer;
    }
    return out;
}

// Accepts any hue and wraps it into 0...360, so -60 becomes 300; saturation and lightness are
// clamped to 0...1. Example: hue 120, saturation 1 and lightness 0.5 give c = 1, sector 2, x = 0
// and m = 0, so r = 0, g = 1, b = 0 and the text #00FF00.
std::string hslToRGB(double hue, double saturation, double lightness)
{
    double h = std::fmod(hue, 360);
    if (h < 0) h += 360;
    const double s = std::clamp(saturation, 0.0, 1.0);
    const double l = std::clamp(lightness, 0.0, 1.0);
    const double c = (1 - std::fabs(2 * l - 1)) * s;
    const double sector = h / 60;
    // The expression sector - 2·trunc(sector/2) is sector modulo 2, which makes x the middle
    // channel before m is added.
    const double x = c * (1 - std::fabs(sector - 2 * std::trunc(sector / 2) - 1));
    const double m = l - c / 2;
    double r, g, b;
    if (sector < 1) {
        r = c;
        g = x;
        b = 0;
    } else if (sector < 2) {
        r = x;
        g = c;
        b = 0;
    } else if (sector < 3) {
        r = 0;
        g = c;
        b = x;
    } else if (sector < 4) {
        r = 0;
        g = x;
        b = c;
    } else if (sector < 5) {
        r = x;
        g = 0;
        b = c;
    } else {
        r = c;
        g = 0;
        b = x;
    }
    // The result has no opacity part, only six hex digits.
    return hexText({truncatedInteger((m + r) * 255), truncatedInteger((m + g) * 255), truncatedInteger((m + b) * 255)});
}

} // namespace

// After the name lookup, leading and trailing '#' are stripped, a leading '+' is skipped, and at
// most 16 hex digits are read into one 64-bit number. The length of the stripped text chooses the
// layout: eight characters read as RRGGBBAA and six as RRGGBB with full opacity, so "FF000080"
// gives (255, 0, 0, 128). Three-digit forms, other lengths, non-hex characters and an all-'#' text
// give grey.
std::array<int, 4> ColorCompatibilityProvider::components(const std::string& colour)
{
    constexpr std::array<int, 4> grey = {128, 128, 128, 255};
    std::string text = colour;
    if (const auto named = namedColours().find(BasicUnicode::lowercased(colour)); named != namedColours().end())
        text = named->second;
    const auto first = text.find_first_not_of('#');
    if (first == std::string::npos) return grey;
    text = text.substr(first, text.find_last_not_of('#') - first + 1);
    std::string digits = text.front() == '+' ? text.substr(1) : text;
    if (digits.empty() || digits.size() > 16) return grey;
    std::uint64_t number = 0;
    for (char c : digits) {
        const int digit = BasicPercentEncoding::hexDigitValue(c);
        if (digit < 0) return grey;
        number = number * 16 + static_cast<std::uint64_t>(digit);
    }
    // byte(shift) takes the eight bits starting at shift.
    auto byte = [&](int shift) { return static_cast<int>((number >> shift) & 0xFF); };
    if (text.size() == 8) return {byte(24), byte(16), byte(8), byte(0)};
    if (text.size() == 6) return {byte(16), byte(8), byte(0), 255};
    return grey;
}

namespace {

using Arguments = std::vector<BasicRuntimeValue>;
using Member = BasicRuntimeValue (*)(const Arguments& arguments, const std::string& member);

BasicRuntimeValue number(double value) { return BasicRuntimeValue::number(value); }

// The red, green, blue and opacity of the colour in argument 1.
std::array<int, 4> colourArgument(const Arguments& arguments, const std::string& member)
{
    return ColorCompatibilityProvider::components(argString(arguments, 0, member));
}

BasicRuntimeValue hslToRGBMember(const Arguments& arguments, const std::string& member)
{
    const double hue = argNumber(arguments, 0, member);
    const double saturation = argNumber(arguments, 1, member);
    const double lightness = argNumber(arguments, 2, member);
    return BasicRuntimeValue::string(hslToRGB(hue, saturation, lightness));
}

// Keeps the colour's red, green and blue and replaces the opacity with argument 2, which hexText
// clamps to 0...255. The eight-digit result reads back through components with that opacity.
BasicRuntimeValue setOpacity(const Arguments& arguments, const std::string& member)
{
    const auto rgba = colourArgument(arguments, member);
    return BasicRuntimeValue::string(hexText({rgba[0], rgba[1], rgba[2], argInteger(arguments, 1, member)}));
}

const BasicMemberTable<Member>& members()
{
    static const BasicMemberTable<Member> table = {
        {"HSLtoRGB", hslToRGBMember},
        {"GetRed", [](const Arguments& a, const std::string& m) { return number(colourArgument(a, m)[0]); }},
        {"GetGreen", [](const Arguments& a, const std::string& m) { return number(colourArgument(a, m)[1]); }},
        {"GetBlue", [](const Arguments& a, const std::string& m) { return number(colourArgument(a, m)[2]); }},
        {"GetOpacity", [](const Arguments& a, const std::string& m) { return number(colourArgument(a, m)[3]); }},
        {"SetOpacity", setOpacity},
        {"GetHue", [](const Arguments& a, const std::string& m) { return number(hsl(colourArgument(a, m)).hue); }},
        {"GetSaturation",
         [](const Arguments& a, const std::string& m) { return number(hsl(colourArgument(a, m)).saturation); }},
        {"GetLightness",
         [](const Arguments& a, const std::string& m) { return number(hsl(colourArgument(a, m)).lightness); }},
    };
    return table;
}

} // namespace

std::optional<BasicRuntimeValue> ColorCompatibilityProvider::invoke(const std::string& member,
                                                                    const std::vector<BasicRuntimeValue>& arguments)
{
    // The lookup uses the lower-cased name, but the member receives the name as written.
    if (const Member* found = members().find(lowercasedMember(member))) return (*found)(arguments, member);
    return std::nullopt;
}

std::vector<std::string> ColorCompatibilityProvider::memberNames() { return members().names(); }
