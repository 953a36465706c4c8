#pragma once
// The request addresses and reply readers of the Network, Dictionary and Flickr members.
#include "Library/BasicWebFetch.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace BasicNetworkMembers {

// Base address of the word-definition service, ending in "/". The environment variable
// ORV_DICTIONARY_SERVICE_URL replaces the built-in one (tests point it at a local server).
std::string dictionaryServiceBase();
// Base address of the public photo feed, ending in "/". ORV_PHOTO_FEED_URL replaces it.
std::string photoFeedBase();

// The word percent-encoded as one path segment: everything but unreserved characters and
// sub-delimiters is escaped, "/" included, and a word of only dots is escaped whole.
// Empty when the word is not valid UTF-8.
std::string encodedPathSegment(std::string_view word);

// <service>api/v2/entries/<en or fr>/<encoded word>
std::string dictionaryRequestURL(std::string_view word, bool french);
// <feed>services/feeds/photos_public.gne?format=json&nojsoncallback=1[&tags=<tag>]
std::string photoFeedRequestURL(std::string_view tag);

// The definitions of the first entry of a dictionary reply, in reply order, joined by line
// feeds; empty for unexpected shapes. Throws BasicPlatformError when the reply is not JSON.
std::string definitionsFromReply(std::string_view reply);
// The "media" "m" texts of the feed's items, one per item (empty where an item has none).
// Throws BasicPlatformError when the reply is not JSON.
std::vector<std::string> pictureURLsFromReply(std::string_view reply);

// Where Network.DownloadFile with a URL alone saves it: the URL's last path component (made
// safe as a file name) in the working directory, else "download.bin".
std::filesystem::path defaultDownloadPath(const std::filesystem::path& workingDirectory, std::string_view url);

} // namespace BasicNetworkMembers
