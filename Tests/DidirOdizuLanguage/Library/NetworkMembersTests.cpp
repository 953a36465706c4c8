/*
 * Runs programs that use the Dictionary, Flickr and Network members against a loopback HTTP server
 * whose replies come from services. The tests check both the printed output and the exact request
 * paths the server recorded. SetUp points the two service URL environment variables at that server
 * before each test, and TearDown removes them. Each call to run uses a new runtime whose working
 * folder is the fixture's temporary folder. It returns the output with any error message appended
 * after "error: ".
 */
#include "Library/BasicNetworkMembers.hpp"
#include "LoopbackHTTPServer.hpp"
#include "ModuleTestFolder.hpp"
#include "RuntimeTestSupport.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace {

const std::string feedPath = "/services/feeds/photos_public.gne?format=json&nojsoncallback=1";

// Maps a request target to a canned status and body, and any other target gets 404. The hello
// reply holds two entries, so the tests can see that only the first is read. The mixed reply puts
// a number among the definitions.
LoopbackReply services(const std::string& target)
{
    if (target == "/api/v2/entries/en/hello")
        return {200, R"([{"word":"hello","meanings":[
                    {"definitions":[{"definition":"A greeting."},{"definition":"A call."}]},
                    {"definitions":[{"definition":"An exclamation."}]}]},
                  {"meanings":[{"definitions":[{"definition":"From the second entry."}]}]}])"};
    if (target == "/api/v2/entries/fr/bonjour")
        return {200, R"([{"meanings":[{"definitions":[{"definition":"Salutation.","example":"x"}]}]}])"};
    if (target == "/api/v2/entries/en/object") return {200, R"({"title":"No Definitions Found"})"};
    if (target == "/api/v2/entries/en/mixed")
        return {200, R"([{"meanings":[{"definitions":[{"definition":"One."},{"definition":2},{"definition":"Two."}]},
                                      {"definitions":[{"definition":"Dropped."}, 7]}]}])"};
    if (target == "/api/v2/entries/en/broken") return {200, "<html>not json</html>"};
    if (target == feedPath) return {200, R"({"items":[{"media":{"m":"http://photos.test/one.jpg"}}]})"};
    if (target == feedPath + "&tags=cats")
        return {200,
                R"({"items":[{"media":{"m":"http://photos.test/a.jpg"}},{"media":{"m":"http://photos.test/b.jpg"}}]})"};
    if (target == feedPath + "&tags=none") return {200, R"({"items":[]})"};
    if (target == feedPath + "&tags=nomedia") return {200, R"({"items":[{"title":"x"}]})"};
    if (target == "/files/pic.png") return {200, "picture bytes"};
    if (target == "/files/%2E%2E") return {200, "dots"};
    if (target == "/") return {200, "root page"};
    return {404, "no such thing"};
}

// Reads the whole file in binary, so downloaded bytes compare exactly.
std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A program run against the loopback services, in its own working folder.
class NetworkMembersTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("ORV_DICTIONARY_SERVICE_URL", server.url("/").c_str(), 1);
        ::setenv("ORV_PHOTO_FEED_URL", server.url("").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("ORV_DICTIONARY_SERVICE_URL");
        ::unsetenv("ORV_PHOTO_FEED_URL");
    }

    std::string run(const std::string& source)
    {
        RuntimeRun program;
        program.runtime->workingDirectory = folder.root();
        program.run(source);
        // On an error, the output printed so far is kept and the message follows it.
        return program.error ? program.runtime->output + "error: " + program.error->message : program.runtime->output;
    }

    // gtest builds a new fixture for each test, so server.requests() lists only the current test's
    // requests.
    LoopbackHTTPServer server{services};
    ModuleTestFolder folder;
};

} // namespace

TEST_F(NetworkMembersTests, DefinitionsComeFromTheFirstEntryOneLinePerDefinition)
{
    // Every meaning of the first entry is printed, one definition per line; the second hello entry
    // never shows. A reply that is an object prints an empty line, and a numeric definition is
    // skipped. In mixed, the second meaning, whose list also holds a bare number, prints nothing,
    // not even its string. A 404 becomes an error that names the status.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Dictionary.GetDefinition(\"hello\")", "A greeting.\nA call.\nAn exclamation.\n"},
        {"dictionary.getdefinitioninfrench(\"bonjour\")", "Salutation.\n"},
        {"Dictionary.GetDefinition(\"object\")", "\n"},
        {"Dictionary.GetDefinition(\"mixed\")", "One.\nTwo.\n"},
        {"Dictionary.GetDefinition(\"unknown\")", "error: The server gave a bad response (HTTP status 404)."},
        {"Dictionary.GetDefinition()", "error: Dictionary.GetDefinition is missing argument 1."},
    };
    for (const auto& [call, expected] : cases) EXPECT_EQ(run("TextWindow.WriteLine(" + call + ")"), expected) << call;
    // A body that is not JSON must fail, but the wording of its message is not fixed.
    EXPECT_NE(run("TextWindow.WriteLine(Dictionary.GetDefinition(\"broken\"))").find("error: "), std::string::npos);
}

TEST_F(NetworkMembersTests, AWordIsSentAsOnePathSegment)
{
    // Slash, space, question mark and hash are escaped, so the word cannot add path segments, a
    // query or a fragment. ".." becomes %2E%2E, so it is not read as a parent segment.
    run("x = Dictionary.GetDefinition(\"a/b c?d#e\")");
    run("y = Dictionary.GetDefinition(\"..\")");
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], "/api/v2/entries/en/a%2Fb%20c%3Fd%23e");
    EXPECT_EQ(requests[1], "/api/v2/entries/en/%2E%2E");
    // Non-ASCII bytes are escaped with uppercase hex, while a colon stays as it is.
    EXPECT_EQ(BasicNetworkMembers::encodedPathSegment("caf\xC3\xA9:1"), "caf%C3%A9:1");
}

TEST_F(NetworkMembersTests, PicturesComeFromTheFeedWithTheTagOnlyWhenGiven)
{
    // An empty tag acts like no tag, and GetPictureOfMoment ignores its argument, so all three
    // send the bare feed path. An empty items list, or an item without media, prints an empty
    // line.
    EXPECT_EQ(run("TextWindow.WriteLine(Flickr.GetRandomPicture())"), "http://photos.test/one.jpg\n");
    EXPECT_EQ(run("TextWindow.WriteLine(Flickr.GetRandomPicture(\"\"))"), "http://photos.test/one.jpg\n");
    EXPECT_EQ(run("TextWindow.WriteLine(Flickr.GetPictureOfMoment(\"ignored\"))"), "http://photos.test/one.jpg\n");
    EXPECT_EQ(run("TextWindow.WriteLine(Flickr.GetRandomPicture(\"none\"))"), "\n");
    EXPECT_EQ(run("TextWindow.WriteLine(Flickr.GetRandomPicture(\"nomedia\"))"), "\n");
    std::set<std::string> seen;
    // The cats feed has two items and the pick is random, so 40 runs must print both.
    for (int i = 0; i < 40; ++i) seen.insert(run("TextWindow.WriteLine(Flickr.GetRandomPicture(\"cats\"))"));
    EXPECT_EQ(seen, (std::set<std::string>{"http://photos.test/a.jpg\n", "http://photos.test/b.jpg\n"}));
    EXPECT_EQ(server.requests().front(), feedPath);
    // The tag is escaped as a query value, with & and = encoded, so it cannot add parameters.
    EXPECT_EQ(BasicNetworkMembers::photoFeedRequestURL("a&b=c").substr(server.url("").size() + 1),
              feedPath.substr(1) + "&tags=a%26b%3Dc");
}

TEST_F(NetworkMembersTests, WebPageContentsAndTheirErrors)
{
    EXPECT_EQ(run("TextWindow.WriteLine(Network.GetWebPageContents(\"" + server.url("/") + "\"))"), "root page\n");
    EXPECT_EQ(run("TextWindow.WriteLine(Network.GetWebPageContents(\"ftp://example.com/x\"))"),
              "error: Invalid HTTP or HTTPS URL 'ftp://example.com/x'.");
}

TEST_F(NetworkMembersTests, DownloadFileNamesTheFileAfterTheURLInTheWorkingFolder)
{
    // The file takes its name from the last path segment of the URL. With no path, or a segment
    // that decodes to .., the name falls back to download.bin.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {server.url("/files/pic.png"), "pic.png"},
        {server.url(""), "download.bin"},
        {server.url("/files/%2E%2E"), "download.bin"},
    };
    for (const auto& [url, name] : cases) {
        const std::filesystem::path expected = folder.root() / name;
        // Removing the file first means the exists check proves that this call wrote it.
        std::filesystem::remove(expected);
        const std::string output = run("TextWindow.WriteLine(Network.DownloadFile(\"" + url + "\"))");
        EXPECT_EQ(output, expected.string() + "\n") << url;
        EXPECT_TRUE(std::filesystem::exists(expected)) << url;
    }
    EXPECT_EQ(fileText(folder.root() / "pic.png"), "picture bytes");
    EXPECT_EQ(run("Network.DownloadFile(\"not a url\")"), "error: Invalid HTTP or HTTPS URL 'not a url'.");
}

TEST_F(NetworkMembersTests, DownloadFileToAPathCreatesFoldersAndReplacesOnlyOnSuccess)
{
    const std::string url = server.url("/files/pic.png");
    EXPECT_EQ(run("TextWindow.WriteLine(Network.DownloadFile(\"saved/images/copy.png\", \"" + url + "\"))"),
              (folder.root() / "saved/images/copy.png").string() + "\n");
    EXPECT_EQ(fileText(folder.root() / "saved/images/copy.png"), "picture bytes");

    folder.write("kept.txt", "old contents");
    // A failed download leaves the existing kept.txt untouched; only a later success replaces its
    // contents.
    EXPECT_EQ(run("Network.DownloadFile(\"kept.txt\", \"" + server.url("/missing") + "\")"),
              "error: The server gave a bad response (HTTP status 404).");
    EXPECT_EQ(fileText(folder.root() / "kept.txt"), "old contents");
    EXPECT_EQ(run("Network.DownloadFile(\"kept.txt\", \"" + url + "\")"), "");
    EXPECT_EQ(fileText(folder.root() / "kept.txt"), "picture bytes");

    // Only the downloaded files are left: no staging files behind.
    std::size_t entries = 0;
    // The folder is new for this test, so any staging file left by a download would raise the
    // count.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.root())) ++entries;
    EXPECT_EQ(entries, 2u); // saved, kept.txt
}
