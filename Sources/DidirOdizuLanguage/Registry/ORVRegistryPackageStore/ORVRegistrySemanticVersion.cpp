/*
 * Parses and orders semantic version strings and evaluates requirement strings of the form
 * kind:value. isValid accepts MAJOR.MINOR.PATCH with optional pre-release and build parts. compare
 * orders valid versions by core numbers, then pre-release identifiers, ignoring build metadata,
 * and falls back to normalized text order when either side is invalid. satisfies understands the
 * exact, from and range kinds and builds on split and compare.
 */
#include "Registry/ORVRegistryPackageStore/ORVRegistrySemanticVersion.hpp"

#include "Foundation/BasicUnicode.hpp"

#include <cstdint>
#include <limits>
#include <optional>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentifierCharacter(char c)
{
    return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

// One core number at `i`: "0" or a digit run without a leading zero.
bool readCoreNumber(std::string_view text, std::size_t& i)
{
    if (i >= text.size() || !isDigit(text[i])) return false;
    if (text[i] == '0') {
        ++i;
        return true;
    }
    while (i < text.size() && isDigit(text[i])) ++i;
    return true;
}

// Dot-separated non-empty identifiers, up to the end or `stop`.
bool readIdentifiers(std::string_view text, std::size_t& i, char stop)
{
    for (;;) {
        const std::size_t start = i;
        while (i < text.size() && isIdentifierCharacter(text[i])) ++i;
        if (i == start) return false;
        if (i < text.size() && text[i] == '.') {
            ++i;
            continue;
        }
        return i == text.size() || text[i] == stop;
    }
}

// A whole text read as a signed 64-bit decimal integer: optional "+" or "-", then digits.
std::optional<std::int64_t> int64Value(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size()) return std::nullopt;
    std::uint64_t magnitude = 0;
    const std::uint64_t limit = negative ? static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1
                                         : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i])) return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        // Overflow is caught before multiplying. With limit 9223372036854775807 and magnitude
        // 922337203685477580, digit 8 gives (limit - 8) / 10 = 922337203685477579, which is
        // smaller, so the text is refused; digit 7 still fits. A minus sign raises the limit by
        // one so the minimum fits.
        if (magnitude > (limit - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (negative)
        return magnitude == limit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    return static_cast<std::int64_t>(magnitude);
}

// Keeps empty pieces: "a..b" gives "a", "", "b", and an empty text gives one empty piece.
std::vector<std::string_view> splitAll(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

struct Parts {
    std::vector<std::int64_t> core;
    std::optional<std::vector<std::string_view>> preRelease;
};

Parts partsOf(std::string_view version)
{
    // Build metadata after the first '+' is cut first, so in "1.0.0+build-5" the hyphen is not
    // read as a pre-release start.
    const std::string_view withoutBuild = version.substr(0, version.find('+'));
    const std::size_t hyphen = withoutBuild.find('-');
    Parts parts;
    for (std::string_view piece : splitAll(withoutBuild.substr(0, hyphen), '.'))
        if (auto number = int64Value(piece)) parts.core.push_back(*number); // an unreadable part drops out
    if (hyphen != std::string_view::npos) parts.preRelease = splitAll(withoutBuild.substr(hyphen + 1), '.');
    return parts;
}

// Called only for differing identifiers. Numeric identifiers rank below alphanumeric ones and
// compare by value, so "2" is before "10"; text compares by bytes.
int compareIdentifiers(std::string_view a, std::string_view b)
{
    const auto numberA = int64Value(a);
    const auto numberB = int64Value(b);
    if (!numberA && !numberB) return a < b ? -1 : 1;
    if (!numberA) return 1;
    if (!numberB) return -1;
    return *numberA < *numberB ? -1 : 1;
}

int compareAsText(std::string_view a, std::string_view b)
{
    if (a == b) return 0;
    const std::string normalA = BasicUnicode::nfc(a);
    const std::string normalB = BasicUnicode::nfc(b);
    if (normalA == normalB) return 0;
    // UTF-8 byte order is code point order.
    return normalA < normalB ? -1 : 1;
}

} // namespace

// Accepts "1.2.3", "1.2.3-rc.1" and "1.2.3-rc.1+build.5"; refuses "1.2", "v1.2.3" and "1.2.3+".
bool ORVRegistrySemanticVersion::isValid(std::string_view version)
{
    std::size_t i = 0;
    for (int part = 0; part < 3; ++part) {
        if (!readCoreNumber(version, i)) return false;
        if (part < 2) {
            if (i >= version.size() || version[i] != '.') return false;
            ++i;
        }
    }
    if (i < version.size() && version[i] == '-') {
        ++i;
        if (!readIdentifiers(version, i, '+')) return false;
    }
    if (i < version.size() && version[i] == '+') {
        ++i;
        if (!readIdentifiers(version, i, '\0') || i != version.size()) return false;
    }
    return i == version.size();
}

int ORVRegistrySemanticVersion::compare(std::string_view a, std::string_view b)
{
    // If either side is invalid, both are ordered as NFC-normalized text instead.
    if (!isValid(a) || !isValid(b)) return compareAsText(a, b);
    const Parts left = partsOf(a);
    const Parts right = partsOf(b);
    const std::size_t coreLength = std::max(left.core.size(), right.core.size());
    for (std::size_t i = 0; i < coreLength; ++i) {
        const std::int64_t x = i < left.core.size() ? left.core[i] : 0;
        const std::int64_t y = i < right.core.size() ? right.core[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    if (!left.preRelease && !right.preRelease) return 0;
    // A release ranks above its pre-releases: 1.0.0-rc.1 is before 1.0.0.
    if (!right.preRelease) return -1;
    if (!left.preRelease) return 1;
    const auto& x = *left.preRelease;
    const auto& y = *right.preRelease;
    for (std::size_t i = 0;; ++i) {
        if (i >= x.size() && i >= y.size()) return 0;
        // When one list is a prefix of the other, the shorter ranks first: "alpha" before
        // "alpha.1".
        if (i >= x.size()) return -1;
        if (i >= y.size()) return 1;
        if (x[i] != y[i]) return compareIdentifiers(x[i], y[i]);
    }
}

// Splits at the first colon only, so "path:/a:b" gives "path" and "/a:b". An empty side is
// dropped, so ":1.0.0" gives one piece and counts as malformed.
std::vector<std::string_view> ORVRegistryRequirement::split(std::string_view requirement)
{
    std::vector<std::string_view> pieces;
    const std::size_t colon = requirement.find(':');
    if (colon == std::string_view::npos) {
        if (!requirement.empty()) pieces.push_back(requirement);
        return pieces;
    }
    if (colon > 0) pieces.push_back(requirement.substr(0, colon));
    if (colon + 1 < requirement.size()) pieces.push_back(requirement.substr(colon + 1));
    return pieces;
}

bool ORVRegistryRequirement::satisfies(std::string_view version, std::string_view requirement)
{
    using ORVRegistrySemanticVersion::compare;
    using ORVRegistrySemanticVersion::isValid;
    const auto pieces = split(requirement);
    if (pieces.size() != 2 || !isValid(version)) return false;
    const std::string_view kind = pieces[0];
    const std::string_view value = pieces[1];
    // Exact means the same text: "1.0.0+b" does not satisfy "exact:1.0.0".
    if (kind == "exact") return isValid(value) && version == value;
    if (kind == "from") {
        if (!isValid(value) || compare(version, value) < 0) return false;
        // from:1.2.0 accepts 1.2.0 up to but not including 2.0.0, so 1.9.9 passes and 2.0.0 fails.
        // When the major is the largest 64-bit value there is no upper bound, since adding one
        // would overflow.
        const auto major = int64Value(value.substr(0, value.find('.')));
        if (!major) return false;
        if (*major == std::numeric_limits<std::int64_t>::max()) return true;
        return compare(version, std::to_string(*major + 1) + ".0.0") < 0;
    }
    if (kind == "range") {
        // "1.0.0..<2.0.0" gives bounds "1.0.0" and "2.0.0"; the lower bound is inclusive and the
        // upper exclusive.
        std::vector<std::string_view> bounds;
        std::size_t start = 0;
        for (;;) {
            const std::size_t at = value.find("..<", start);
            bounds.push_back(value.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
            if (at == std::string_view::npos) break;
            start = at + 3;
        }
        // Empty pieces are left out, as a split of the text would.
        std::vector<std::string_view> nonEmpty;
        for (auto bound : bounds)
            if (!bound.empty()) nonEmpty.push_back(bound);
        if (nonEmpty.size() != 2 || !isValid(nonEmpty[0]) || !isValid(nonEmpty[1])) return false;
        return compare(version, nonEmpty[0]) >= 0 && compare(version, nonEmpty[1]) < 0;
    }
    return false;
}
