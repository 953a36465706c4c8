// Network, Dictionary and Flickr: the web members of the built-in library.
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntime.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Library/BasicDownloadWriter.hpp"
#include "Library/BasicFilePaths.hpp"
#include "Library/BasicMathMembers.hpp"
#include "Library/BasicNetworkMembers.hpp"

namespace {

// Network.GetWebPageContents: fetches the page at the URL in argument 0 with fetchText and returns
// the reply as text.
BasicValue getWebPageContents(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    return BasicValue::text(fetchText(runtime, call.string(0)));
}

// (url) saves into the working directory; (destination, url) saves to the resolved destination.
BasicValue downloadFile(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    // The argument count decides which argument is the URL: one argument is the URL, two arguments
    // are (destination, url).
    std::filesystem::path destination;
    std::string url;
    if (call.count() < 2) {
        url = call.string(0);
        // With no destination given, defaultDownloadPath derives the file location from the
        // working directory and the URL.
        destination = BasicNetworkMembers::defaultDownloadPath(runtime.workingDirectory, url);
    } else {
        destination = resolvedFileURL(runtime, call.string(0));
        url = call.string(1);
    }
    // The whole body is fetched before writeReplacing touches the destination. The returned text
    // is the path that was written, so a caller can read back where a one-argument download
    // landed.
    const std::string bytes = fetchData(runtime, url);
    BasicDownloadWriter::writeReplacing(destination, bytes);
    return BasicValue::text(destination.string());
}

// Serves both Dictionary members. The language is chosen by the name the program called, not by a
// separate function.
BasicValue getDefinition(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const std::string word = call.string(0);
    const std::string member = BasicUnicode::lowercased(call.name);
    // Checks whether the lowercased member name ends in "french".
    // "Dictionary.GetDefinitionInFrench" matches, and "Dictionary.GetDefinition" ends in
    // "finition", so it does not. The size guard keeps size() - 6 from wrapping around for names
    // shorter than six characters.
    const bool french = member.size() >= 6 && member.compare(member.size() - 6, 6, "french") == 0;
    const std::string reply = fetchData(runtime, BasicNetworkMembers::dictionaryRequestURL(word, french));
    return BasicValue::text(BasicNetworkMembers::definitionsFromReply(reply));
}

// Fetches the photo feed for the tag, pulls the picture URLs out of the reply and returns one of
// them chosen at random.
BasicValue randomPicture(BasicRuntime& runtime, std::string_view tag)
{
    const std::string reply = fetchData(runtime, BasicNetworkMembers::photoFeedRequestURL(tag));
    const std::vector<std::string> urls = BasicNetworkMembers::pictureURLsFromReply(reply);
    // A reply with no picture URLs gives empty text instead of indexing an empty vector.
    if (urls.empty()) return BasicValue::text("");
    // The result subscripts urls, so uniformBelow must yield an index below urls.size().
    const auto chosen = BasicMathMembers::uniformBelow(urls.size(), BasicMathMembers::systemRandomWord);
    return BasicValue::text(urls[static_cast<std::size_t>(chosen)]);
}

// Flickr.GetPictureOfMoment takes no arguments and asks the feed with an empty tag.
BasicValue getPictureOfMoment(BasicRuntime& runtime, const BasicBuiltinCall&) { return randomPicture(runtime, ""); }

// stringOrEmpty lets a call without a tag run, and it then sends the same request as
// GetPictureOfMoment.
BasicValue getRandomPicture(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    return randomPicture(runtime, call.stringOrEmpty(0));
}

} // namespace

// Both Dictionary names map to getDefinition, which reads call.name to pick the language.
void registerNetworkBuiltins(BasicBuiltinTable& table)
{
    table.addMember("Network.GetWebPageContents", getWebPageContents);
    table.addMember("Network.DownloadFile", downloadFile);
    table.addMember("Dictionary.GetDefinition", getDefinition);
    table.addMember("Dictionary.GetDefinitionInFrench", getDefinition);
    table.addMember("Flickr.GetPictureOfMoment", getPictureOfMoment);
    table.addMember("Flickr.GetRandomPicture", getRandomPicture);
}
