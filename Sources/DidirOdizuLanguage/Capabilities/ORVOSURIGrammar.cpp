/*
 * Checks and splits a URI reference by generic syntax, using only character-class tests and no
 * decoding. parse removes the fragment and then the query, checking the characters of each; it
 * then takes a scheme if one is followed by ':' and parses an authority when "//" follows; the
 * rest is checked as a path. Authority parsing handles userinfo before '@', a bracketed IPv6 or
 * future literal or a plain host, and an all-digit port. isIPv6Address counts the 16-bit pieces on
 * each side of an optional "::", where an IPv4 tail counts as two pieces.
 */
#include "Capabilities/ORVOSURIGrammar.hpp"

#include <cstring>

namespace ORVOSURIGrammar {

namespace {

bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
// strchr also matches the string's terminating zero, so without the '\0' guard a NUL byte would
// pass as a sub-delimiter.
bool isSubDelim(char c) { return c != '\0' && std::strchr("!$&'()*+,;=", c) != nullptr; }

// Every character is unreserved, a sub-delimiter, one of `extra`, or a valid percent escape.
bool consistsOf(std::string_view text, const char* extra)
{
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char c = text[index];
        if (c == '%') {
            // A '%' needs two hex digits after it: "%41" passes, while "%4" at the end fails
            // because index + 2 reaches the size.
            if (index + 2 >= text.size() || !isHex(text[index + 1]) || !isHex(text[index + 2])) return false;
            index += 2;
            continue;
        }
        // The same '\0' guard as in isSubDelim, applied to the extra set.
        if (isUnreserved(c) || isSubDelim(c) || (c != '\0' && std::strchr(extra, c) != nullptr)) continue;
        return false;
    }
    return true;
}

bool isDecOctet(std::string_view text)
{
    if (text.empty() || text.size() > 3) return false;
    for (const char c : text)
        if (!isDigit(c)) return false;
    // A leading zero is rejected, so "0" passes but "01" does not.
    if (text.size() > 1 && text[0] == '0') return false;
    int value = 0;
    for (const char c : text) value = value * 10 + (c - '0');
    // At most three digits fit easily in an int; "255" passes and "256" fails.
    return value <= 255;
}

bool isIPv4Address(std::string_view text)
{
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = text.find('.');
        // Exactly three dots: parts 0 to 2 must find one and part 3 must not, so both "1.2.3" and
        // "1.2.3.4.5" fail.
        if ((part < 3) != (dot != std::string_view::npos)) return false;
        // For the last part, dot is npos and substr takes the whole remainder.
        if (!isDecOctet(text.substr(0, dot))) return false;
        if (part < 3) text.remove_prefix(dot + 1);
    }
    return true;
}

bool isH16(std::string_view text)
{
    if (text.empty() || text.size() > 4) return false;
    for (const char c : text)
        if (!isHex(c)) return false;
    return true;
}

// Counts the 16-bit pieces of a ":"-separated run; an IPv4 tail counts as two. -1 when invalid.
int pieceCount(std::string_view text, bool allowIPv4Tail)
{
    // Empty input counts as zero pieces, so either side of "::" may be empty.
    if (text.empty()) return 0;
    int count = 0;
    while (true) {
        const std::size_t colon = text.find(':');
        const std::string_view piece = text.substr(0, colon);
        if (colon == std::string_view::npos) {
            if (allowIPv4Tail && piece.find('.') != std::string_view::npos)
                return isIPv4Address(piece) ? count + 2 : -1;
            return isH16(piece) ? count + 1 : -1;
        }
        // An empty piece from a trailing or doubled colon fails isH16, so "1:" gives -1.
        if (!isH16(piece)) return -1;
        ++count;
        text.remove_prefix(colon + 1);
    }
}

bool isIPvFuture(std::string_view text)
{
    // The shortest valid form is "v1.x", four characters long.
    if (text.size() < 4 || (text[0] != 'v' && text[0] != 'V')) return false;
    const std::size_t dot = text.find('.');
    // dot < 2 means there was no hex digit between the 'v' and the '.'.
    if (dot == std::string_view::npos || dot < 2) return false;
    for (std::size_t index = 1; index < dot; ++index)
        if (!isHex(text[index])) return false;
    const std::string_view rest = text.substr(dot + 1);
    if (rest.empty()) return false;
    for (const char c : rest)
        if (!isUnreserved(c) && !isSubDelim(c) && c != ':') return false;
    return true;
}

bool parseAuthority(std::string_view authority, Parts& parts)
{
    const std::size_t at = authority.find('@');
    if (at != std::string_view::npos) {
        const std::string_view userInfo = authority.substr(0, at);
        if (!consistsOf(userInfo, ":")) return false;
        parts.userInfo = userInfo;
        authority.remove_prefix(at + 1);
    }
    std::string_view rest;
    // A bracketed literal is checked as IPv6 or as a future-format address; it is never a
    // registered name.
    if (!authority.empty() && authority[0] == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return false;
        const std::string_view literal = authority.substr(1, close - 1);
        if (!isIPv6Address(literal) && !isIPvFuture(literal)) return false;
        parts.host = literal;
        rest = authority.substr(close + 1);
        // After ']', only a ':'-led port may follow.
        if (!rest.empty() && rest[0] != ':') return false;
    } else {
        const std::size_t colon = authority.find(':');
        const std::string_view host = authority.substr(0, colon);
        // A plain host may be empty, since consistsOf accepts "".
        if (!consistsOf(host, "")) return false;
        parts.host = host;
        // rest keeps its leading ':' so that the shared port step below can strip it.
        rest = colon == std::string_view::npos ? std::string_view() : authority.substr(colon);
    }
    if (!rest.empty()) {
        // "host:" leaves an empty port, which is accepted and stored; the port digits are not
        // range-checked.
        rest.remove_prefix(1); // the ':'
        for (const char c : rest)
            if (!isDigit(c)) return false;
        parts.port = rest;
    }
    return true;
}

} // namespace

bool isIPv6Address(std::string_view text)
{
    const std::size_t gap = text.find("::");
    // Without "::", exactly 8 pieces are needed, for example eight groups, or six groups followed
    // by an IPv4 tail.
    if (gap == std::string_view::npos) return pieceCount(text, true) == 8;
    const std::string_view head = text.substr(0, gap);
    const std::string_view tail = text.substr(gap + 2);
    // Only one "::" is allowed; ":::" fails later because its tail ":" yields an empty piece.
    if (tail.find("::") != std::string_view::npos) return false;
    const int headCount = pieceCount(head, false);
    const int tailCount = pieceCount(tail, true);
    // "::" stands for at least one zero piece, so the two sides may hold at most 7 between them;
    // "1::2" gives 1 + 1 = 2. Only the tail may end in IPv4.
    return headCount >= 0 && tailCount >= 0 && headCount + tailCount <= 7;
}

std::optional<Parts> parse(std::string_view text)
{
    Parts parts;
    // Fragment, then query.
    const std::size_t hash = text.find('#');
    if (hash != std::string_view::npos) {
        if (!consistsOf(text.substr(hash + 1), ":@/?")) return std::nullopt;
        text = text.substr(0, hash);
    }
    const std::size_t question = text.find('?');
    if (question != std::string_view::npos) {
        // The query may contain '/', '?', ':' and '@' besides the common set.
        if (!consistsOf(text.substr(question + 1), ":@/?")) return std::nullopt;
        text = text.substr(0, question);
    }
    // Scheme: a letter, then letters, digits, "+", "-", "." up to the first ":".
    std::size_t index = 0;
    // If the letter run is not followed by ':', no scheme is taken and the text is left as a path,
    // so "abc/def" has no scheme.
    if (!text.empty() && isAlpha(text[0])) {
        index = 1;
        while (index < text.size() &&
               (isAlpha(text[index]) || isDigit(text[index]) || text[index] == '+' || text[index] == '-' ||
                text[index] == '.'))
            ++index;
        if (index < text.size() && text[index] == ':') {
            parts.scheme = text.substr(0, index);
            text.remove_prefix(index + 1);
        }
    }
    std::string_view path = text;
    // The authority runs up to the first '/'; everything from that '/' onward is the path.
    if (text.starts_with("//")) {
        text.remove_prefix(2);
        const std::size_t slash = text.find('/');
        if (!parseAuthority(text.substr(0, slash), parts)) return std::nullopt;
        path = slash == std::string_view::npos ? std::string_view() : text.substr(slash);
    } else if (!parts.scheme) {
        // A relative path's first segment holds no ":".
        const std::size_t slash = path.find('/');
        // This rejects, for example, "1a:b", whose leading digit kept it from being read as a
        // scheme.
        if (path.substr(0, slash).find(':') != std::string_view::npos) return std::nullopt;
    }
    // The path must consist of allowed characters, ':', '@' and '/'; an empty path passes.
    if (!consistsOf(path, ":@/")) return std::nullopt;
    return parts;
}

} // namespace ORVOSURIGrammar
