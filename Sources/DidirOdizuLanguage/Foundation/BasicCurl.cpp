/*
 * Opens libcurl by name on the first request, resolves the fourteen functions the language calls
 * into a table, and runs curl's global initialisation. The table then stays in a function-local
 * static for every later call.
 */
#include "Foundation/BasicCurl.hpp"

namespace {

BasicCurlFunctions load()
{
    const BasicSharedLibrary library("libcurl.so.4", "network library");
    BasicCurlFunctions f{};
    // curl_global_init is needed only once, during loading, so it is kept out of the table.
    decltype(&curl_global_init) globalInit = nullptr;
    library.resolve("curl_global_init", globalInit);
    library.resolve("curl_easy_init", f.easy_init);
    library.resolve("curl_easy_setopt", f.easy_setopt);
    library.resolve("curl_easy_perform", f.easy_perform);
    library.resolve("curl_easy_getinfo", f.easy_getinfo);
    library.resolve("curl_easy_cleanup", f.easy_cleanup);
    library.resolve("curl_easy_strerror", f.easy_strerror);
    library.resolve("curl_slist_append", f.slist_append);
    library.resolve("curl_slist_free_all", f.slist_free_all);
    library.resolve("curl_version_info", f.version_info);
    library.resolve("curl_url", f.url);
    library.resolve("curl_url_set", f.url_set);
    library.resolve("curl_url_get", f.url_get);
    library.resolve("curl_url_cleanup", f.url_cleanup);
    library.resolve("curl_free", f.free);
    // Global initialisation runs only after every symbol is resolved; a failure throws, so the
    // static stays unset and the next call loads again.
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw library.failure("its initialisation failed");
    return f;
}

} // namespace

const BasicCurlFunctions& BasicCurl::functions()
{
    // A throwing initialiser leaves the static unset, so the next call tries again.
    static const BasicCurlFunctions loaded = load();
    return loaded;
}
