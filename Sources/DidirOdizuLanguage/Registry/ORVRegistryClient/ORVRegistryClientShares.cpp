/*
 * Share-code handling and the share upload and download operations of the registry client. Codes
 * are either filtered leniently as they are typed (sanitizeShareCodeInput) or checked strictly
 * before a request (normalizedCode), both against shareCodeAlphabet. Uploads clean the title into
 * an X-ORV-Title header, POST the body to api/v1/shares and decode the JSON answer. Downloads GET
 * api/v1/shares/<code>, verify the body's SHA-256 before any other check, then check the content
 * and derive a title from Content-Disposition. suggestedFilename and its parameter parser turn
 * that header into a bare, printable file name.
 */
#include "Foundation/BasicPercentEncoding.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Registry/ORVRegistryClient/ORVRegistryClient.hpp"
#include "Registry/ORVRegistryClient/ORVRegistrySHA256.hpp"
#include "Registry/ORVRegistryText.hpp"

#include <unicode/uchar.h>

namespace {

// Only ASCII scalars can match, so the cast to char never folds a wider value into a false match.
bool inAlphabet(char32_t c)
{
    return c < 0x80 && ORVRegistryClient::shareCodeAlphabet.find(static_cast<char>(c)) != std::string_view::npos;
}

// The code trimmed and upper-cased; invalidShareCode unless it is six alphabet characters.
std::string normalizedCode(std::string_view code)
{
    // The size test counts bytes, and every byte must then be an alphabet character, so any
    // non-ASCII letter left after upper-casing fails. For example " abc234 " becomes "ABC234",
    // while "ABC1O4" is rejected because 1 and O are not in the alphabet.
    std::string normal = BasicUnicode::uppercased(ORVRegistryText::trimmedWhitespaceAndNewlines(code));
    if (normal.size() != 6) throw ORVRegistryError::simple(ORVRegistryError::Case::invalidShareCode);
    for (char c : normal)
        if (!inAlphabet(static_cast<unsigned char>(c)))
            throw ORVRegistryError::simple(ORVRegistryError::Case::invalidShareCode);
    return normal;
}

// Prefers the server's suggested file name with every occurrence of the extension removed, so
// "Game.zip" gives "Game". Without a usable header, code ABC234 gives "Shared-ABC234".
std::string downloadTitle(const BasicHTTPResponse& response, std::string_view removedExtension, const std::string& code)
{
    if (const auto disposition = response.header("Content-Disposition"))
        if (const auto name = ORVRegistryClientText::suggestedFilename(*disposition))
            return ORVRegistryClientText::removingAll(*name, removedExtension);
    return "Shared-" + code;
}

// The value of one parameter of a header ("filename", "filename*"), unquoted.
std::optional<std::string> parameter(std::string_view header, std::string_view name)
{
    // Scanning starts at the first ';', so the disposition type before it is never taken as a
    // parameter. Each pass reads one key=value pair, with the key lower-cased and trimmed of
    // trailing spaces and tabs, and returns the first pair whose key equals `name`, so `name` must
    // be lower-case. A segment with no '=' after it ends the search with no value.
    std::size_t i = header.find(';');
    while (i != std::string_view::npos && i < header.size()) {
        ++i;
        while (i < header.size() && (header[i] == ' ' || header[i] == '\t')) ++i;
        const std::size_t equals = header.find('=', i);
        if (equals == std::string_view::npos) return std::nullopt;
        std::string key = ORVRegistryText::asciiLowercased(header.substr(i, equals - i));
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
        std::size_t j = equals + 1;
        while (j < header.size() && (header[j] == ' ' || header[j] == '\t')) ++j;
        std::string value;
        // Quoted value: a backslash takes the next character literally, and the closing quote is
        // skipped before looking for the next ';'. For filename="a\"b.zip" the value is a"b.zip.
        if (j < header.size() && header[j] == '"') {
            ++j;
            while (j < header.size() && header[j] != '"') {
                if (header[j] == '\\' && j + 1 < header.size()) ++j;
                value += header[j++];
            }
            if (j < header.size()) ++j;
            i = header.find(';', j);
        } else {
            // Unquoted value: it runs to the next ';' or to the end, with trailing spaces and tabs
            // removed. An `end` of npos also stops the outer loop.
            const std::size_t end = header.find(';', j);
            value = std::string(header.substr(j, end == std::string_view::npos ? std::string_view::npos : end - j));
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
            i = end;
        }
        if (key == name) return value;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> ORVRegistryClientText::suggestedFilename(std::string_view contentDisposition)
{
    std::optional<std::string> name;
    // The extended filename* form wins over plain filename, but only when its charset is UTF-8 in
    // any case. Another charset, or a value without two apostrophes, falls back to filename. For
    // example filename*=UTF-8''Demo%20Game.zip gives "Demo Game.zip".
    if (auto extended = parameter(contentDisposition, "filename*")) {
        // charset'language'percent-encoded
        const std::size_t first = extended->find('\'');
        const std::size_t second = first == std::string::npos ? std::string::npos : extended->find('\'', first + 1);
        if (second != std::string::npos && ORVRegistryText::asciiLowercased(extended->substr(0, first)) == "utf-8")
            name = BasicPercentEncoding::decoded(std::string_view(*extended).substr(second + 1));
    }
    if (!name) name = parameter(contentDisposition, "filename");
    if (!name) return std::nullopt;
    // Only the part after the last slash of either kind survives, so "../x/Demo.zip" gives
    // "Demo.zip". Invalid UTF-8 rejects the name rather than repairing it.
    const std::size_t slash = name->find_last_of("/\\");
    std::string last = slash == std::string::npos ? *name : name->substr(slash + 1);
    if (!BasicUnicode::isValidUTF8(last)) return std::nullopt;
    // Control bytes and DEL are dropped byte by byte, which leaves multi-byte sequences intact
    // because their bytes are all 0x80 or above. A result that is empty, "." or ".." counts as no
    // name.
    std::string clean;
    for (unsigned char c : last)
        if (c >= 0x20 && c != 0x7F) clean += static_cast<char>(c);
    if (clean.empty() || clean == "." || clean == "..") return std::nullopt;
    return clean;
}

std::string ORVRegistryClientText::removingAll(std::string text, std::string_view piece)
{
    // Each search resumes where the last piece was erased, so the loop moves forward through the
    // text.
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at))
        text.erase(at, piece.size());
    return text;
}

std::string ORVRegistryClientText::cleanedTitle(std::string_view title, std::string_view fallback)
{
    std::string kept;
    std::size_t scalars = 0;
    std::size_t offset = 0;
    while (offset < title.size() && scalars < 100) {
        const char32_t c = BasicUnicode::decodeNext(title, offset);
        const auto type = u_charType(static_cast<UChar32>(c));
        if (type == U_CONTROL_CHAR || type == U_FORMAT_CHAR) continue;
        BasicUnicode::appendUTF8(kept, c);
        ++scalars;
    }
    std::string trimmed = ORVRegistryText::trimmedWhitespaceAndNewlines(kept);
    return trimmed.empty() ? std::string(fallback) : trimmed;
}

std::string ORVRegistryClient::sanitizeShareCodeInput(std::string_view text)
{
    // Lenient counterpart of normalizedCode for live input. It upper-cases, drops every character
    // outside the alphabet and stops once six are kept. "ab-1c 2d9x" gives "ABC2D9"; the result
    // may be shorter than six, which normalizedCode would later reject.
    const std::string upper = BasicUnicode::uppercased(text);
    std::string code;
    std::size_t offset = 0;
    while (offset < upper.size() && code.size() < 6) {
        const char32_t c = BasicUnicode::decodeNext(upper, offset);
        if (inAlphabet(c)) code += static_cast<char>(c);
    }
    return code;
}

ORVRegistryShareUpload ORVRegistryClient::uploadProject(std::string_view archive, std::string_view title) const
{
    // An empty archive is rejected before any request is built. The title header falls back to a
    // fixed text when cleaning leaves nothing.
    if (archive.empty()) throw ORVRegistryError::simple(ORVRegistryError::Case::emptyArchive);
    BasicHTTPRequest request;
    request.method = "POST";
    request.url = endpoint({"api", "v1", "shares"});
    request.headers = {{"Content-Type", "application/zip"},
                       {"X-ORV-Title", ORVRegistryClientText::cleanedTitle(title, "Shared BASIC Project")},
                       {"X-ORV-Share-Format", "project"}};
    request.body = std::string(archive);
    // The answer passes validate before its body is decoded as a share record.
    const BasicHTTPResponse response = send(std::move(request));
    validate(response);
    return ORVRegistryShareUpload::decode(response.body);
}

ORVRegistryShareUpload ORVRegistryClient::uploadBasic(std::string_view source, std::string_view title) const
{
    // Whitespace-only source counts as empty, but the source is sent untrimmed.
    if (ORVRegistryText::trimmedWhitespaceAndNewlines(source).empty())
        throw ORVRegistryError::simple(ORVRegistryError::Case::emptySource);
    BasicHTTPRequest request;
    request.method = "POST";
    request.url = endpoint({"api", "v1", "shares"});
    request.headers = {{"Content-Type", "text/plain; charset=utf-8"},
                       {"X-ORV-Title", ORVRegistryClientText::cleanedTitle(title, "Shared BASIC Program")}};
    request.body = std::string(source);
    const BasicHTTPResponse response = send(std::move(request));
    validate(response);
    return ORVRegistryShareUpload::decode(response.body);
}

ORVRegistryProjectDownload ORVRegistryClient::downloadProject(std::string_view code) const
{
    const std::string normal = normalizedCode(code);
    // The code is checked locally first, so malformed input fails with invalidShareCode before any
    // request is made.
    BasicHTTPResponse response = download(endpoint({"api", "v1", "shares", normal}), "application/zip");
    ORVRegistryProjectDownload result;
    // The checksum is verified before the format header, so a damaged body reports a checksum
    // problem first. A missing X-ORV-Share-Format header counts as the wrong format, just like any
    // other value.
    result.sha256 = verifiedChecksum(response, ORVRegistrySHA256::hexDigest(response.body));
    if (response.header("X-ORV-Share-Format") != std::optional<std::string>("project"))
        throw ORVRegistryError::simple(ORVRegistryError::Case::wrongShareFormat);
    result.code = normal;
    result.title = downloadTitle(response, ".zip", normal);
    result.archive = std::move(response.body);
    return result;
}

ORVRegistrySharedProgram ORVRegistryClient::downloadBasic(std::string_view code) const
{
    const std::string normal = normalizedCode(code);
    BasicHTTPResponse response = download(endpoint({"api", "v1", "shares", normal}), "text/plain");
    ORVRegistrySharedProgram result;
    result.sha256 = verifiedChecksum(response, ORVRegistrySHA256::hexDigest(response.body));
    // An empty body is rejected together with undecodable bytes, both as invalidSourceEncoding.
    if (response.body.empty() || !BasicUnicode::isValidUTF8(response.body))
        throw ORVRegistryError::simple(ORVRegistryError::Case::invalidSourceEncoding);
    result.code = normal;
    result.title = downloadTitle(response, ".sb", normal);
    result.source = std::move(response.body);
    return result;
}
