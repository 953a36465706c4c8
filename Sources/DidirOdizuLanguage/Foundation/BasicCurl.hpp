#pragma once
// libcurl is opened on the first transfer or URL parse instead of being linked: a run that never
// touches the network does not load it and the thirty libraries it needs. Every curl call in the
// language library goes through this table.
#include "Foundation/BasicSharedLibrary.hpp"

#include <curl/curl.h>

// Each member is the function of that name without its curl_ prefix.
struct BasicCurlFunctions {
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
    decltype(&curl_version_info) version_info;
    decltype(&curl_url) url;
    decltype(&curl_url_set) url_set;
    decltype(&curl_url_get) url_get;
    decltype(&curl_url_cleanup) url_cleanup;
    decltype(&curl_free) free;
};

namespace BasicCurl {

// The library, opened and globally initialised by the first call. Throws BasicSharedLibraryError
// ("The network library could not be loaded: …"); a later call tries again.
const BasicCurlFunctions& functions();

} // namespace BasicCurl
