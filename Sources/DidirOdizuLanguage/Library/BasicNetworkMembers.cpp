/*
 * Builds request addresses for a word-definition service and a public photo feed, and reads their
 * JSON replies with nlohmann::json. Each base address comes from an environment variable or a
 * built-in default and always ends in "/". Words and tags are percent-escaped byte by byte using
 * upper-case hex digits. The reply readers throw BasicPlatformError only for text that is not
 * JSON; any other unexpected shape gives an empty result.
 */
#include "Library/BasicNetworkMembers.hpp"

#include "Foundation/BasicPlatformError.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace {

using Json = nlohmann::json;

std::string baseFromEnvironment(const char* variable, const char* builtIn)
{
    const char* configured = std::getenv(variable);
    // An unset or empty variable falls back to the built-in address. Both callers pass a non-empty
    // built-in, so base always has a last character for back() to read.
    std::string base = configured != nullptr && configured[0] != '\0' ? configured : builtIn;
    if (base.back() != '/') base += '/';
    return base;
}

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~';
}

bool isSubDelimiterOrColonAt(unsigned char c)
{
    return std::string_view("!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos;
}

void appendEscaped(std::string& out, unsigned char c)
{
    // A byte becomes %XY with the high nibble first, so a space (0x20) becomes "%20".
    static const char digits[] = "0123456789ABCDEF";
    out += '%';
    out += digits[c >> 4];
    out += digits[c & 15];
}

Json parsedReply(std::string_view reply)
{
    try {
        // Any exception thrown by the JSON parser becomes one platform error with a fixed message,
        // so callers handle a single error type.
        return Json::parse(reply);
    } catch (const Json::exception&) {
        throw BasicPlatformError("The data could not be read because it is not valid JSON.");
    }
}

// The value as a list of objects, or nothing when it is not an array made only of objects.
const Json* arrayOfObjects(const Json& object, const char* key)
{
    const auto found = object.find(key);
    // A missing key, a value that is not an array, or any element that is not an object gives
    // nullptr. An empty array passes and yields a pointer to it.
    if (found == object.end() || !found->is_array()) return nullptr;
    for (const Json& element : *found)
        if (!element.is_object()) return nullptr;
    return &*found;
}

} // namespace

std::string BasicNetworkMembers::dictionaryServiceBase()
{
    return baseFromEnvironment("ORV_DICTIONARY_SERVICE_URL", "https://api.dictionaryapi.dev/");
}

std::string BasicNetworkMembers::photoFeedBase()
{
    return baseFromEnvironment("ORV_PHOTO_FEED_URL", "https://www.flickr.com/");
}

std::string BasicNetworkMembers::encodedPathSegment(std::string_view word)
{
    // A word that is not valid UTF-8 gives an empty segment, so the dictionary address then ends
    // at "en/" or "fr/".
    if (!BasicUnicode::isValidUTF8(word)) return {};
    // A word made only of dots, such as "..", has every byte escaped and becomes "%2E%2E", so it
    // is not read as a dot segment of the path.
    const bool onlyDots = !word.empty() && word.find_first_not_of('.') == std::string_view::npos;
    std::string out;
    for (const char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        // Unreserved characters, sub-delimiters, ':' and '@' stay literal. '/' and each byte of a
        // multi-byte character are escaped, so "é" becomes "%C3%A9".
        if (!onlyDots && (isUnreserved(byte) || isSubDelimiterOrColonAt(byte)))
            out += c;
        else
            appendEscaped(out, byte);
    }
    return out;
}

std::string BasicNetworkMembers::dictionaryRequestURL(std::string_view word, bool french)
{
    return dictionaryServiceBase() + "api/v2/entries/" + (french ? "fr/" : "en/") + encodedPathSegment(word);
}

std::string BasicNetworkMembers::photoFeedRequestURL(std::string_view tag)
{
    std::string url = photoFeedBase() + "services/feeds/photos_public.gne?format=json&nojsoncallback=1";
    // An empty tag adds no tags parameter at all.
    if (!tag.empty()) {
        url += "&tags=";
        for (const char c : tag) {
            const auto byte = static_cast<unsigned char>(c);
            // Inside the query only unreserved characters stay literal. '&', '=' and spaces in a
            // tag become %26, %3D and %20, so they cannot start a new parameter.
            if (isUnreserved(byte))
                url += c;
            else
                appendEscaped(url, byte);
        }
    }
    return url;
}

std::string BasicNetworkMembers::definitionsFromReply(std::string_view reply)
{
    const Json top = parsedReply(reply);
    // Anything other than a non-empty array whose entries are all objects gives empty text.
    if (!top.is_array() || top.empty()) return {};
    for (const Json& entry : top)
        if (!entry.is_object()) return {};
    const Json* meanings = arrayOfObjects(top.front(), "meanings");
    if (meanings == nullptr) return {};
    std::string joined;
    bool first = true;
    for (const Json& meaning : *meanings) {
        const Json* definitions = arrayOfObjects(meaning, "definitions");
        // A meaning without a definitions list, or a definition without a string "definition", is
        // skipped instead of failing the whole reply.
        if (definitions == nullptr) continue;
        for (const Json& definition : *definitions) {
            const auto text = definition.find("definition");
            if (text == definition.end() || !text->is_string()) continue;
            // first records whether anything has been appended yet, so line feeds go only between
            // definitions and never lead the text.
            if (!first) joined += '\n';
            joined += text->get_ref<const std::string&>();
            first = false;
        }
    }
    return joined;
}

std::vector<std::string> BasicNetworkMembers::pictureURLsFromReply(std::string_view reply)
{
    const Json top = parsedReply(reply);
    std::vector<std::string> urls;
    if (!top.is_object()) return urls;
    const Json* items = arrayOfObjects(top, "items");
    if (items == nullptr) return urls;
    for (const Json& item : *items) {
        std::string url;
        const auto media = item.find("media");
        if (media != item.end() && media->is_object()) {
            const auto m = media->find("m");
            if (m != media->end() && m->is_string()) url = m->get<std::string>();
        }
        // An item without a string media.m still adds an empty entry, which keeps the list at one
        // entry per item in reply order.
        urls.push_back(std::move(url));
    }
    return urls;
}

std::filesystem::path BasicNetworkMembers::defaultDownloadPath(const std::filesystem::path& workingDirectory,
                                                               std::string_view url)
{
    std::string name;
    // If the URL does not parse, or its file name comes out empty, the name falls back to
    // download.bin.
    if (const std::optional<BasicWebURL> parsed = BasicWebFetch::parseURL(url))
        name = BasicWebFetch::fileNameFromURL(*parsed);
    return workingDirectory / (name.empty() ? std::string("download.bin") : name);
}
