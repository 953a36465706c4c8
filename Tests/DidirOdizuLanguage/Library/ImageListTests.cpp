// ImageList members, image names resolved to local files and web images in the cache folder,
// and the GraphicsWindow image members.
#include "Library/BasicImageResolution.hpp"
#include "Library/BasicLibraryState.hpp"
#include "LoopbackHTTPServer.hpp"
#include "ModuleTestFolder.hpp"
#include "RuntimeTestSupport.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using Kind = BasicGraphicsCommand::Kind;

// Writes v as four bytes, most significant first, so be32(13) yields 00 00 00 0D; each char
// conversion keeps only the low eight bits of its shift.
std::string be32(std::uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// Builds only the eight-byte signature and a 13-byte IHDR chunk, 29 bytes in all, with the width
// at bytes 16 to 19 and the height at 20 to 23. There is no checksum and no pixel data, so the
// result only serves code that reads sizes from the header.
std::string png(std::uint32_t width, std::uint32_t height)
{
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(width) + be32(height) +
        std::string("\x08\x06\0\0\0", 5);
}

// Reads the whole file in binary mode so a cached download can be compared byte for byte with what
// the server sent.
std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Request handler for the loopback server. The two picture paths return headers of different
// sizes, so cached copies can be told apart by content. The root returns a 5 by 6 header for an
// address without a file name, and every other target gets a 404.
LoopbackReply images(const std::string& target)
{
    if (target == "/one/pic.png") return {200, png(12, 34)};
    if (target == "/two/pic.png") return {200, png(56, 78)};
    if (target == "/") return {200, png(5, 6)};
    return {404, "missing"};
}

// Each test gets a fresh test folder, a fresh loopback server and no program until run() is first
// called. keys() and drawCommands() dereference program, so they need an earlier run().
class ImageListTests : public ::testing::Test {
protected:
    // The image cache lives in the private temporary folder; keep the tests' downloads in a
    // runtime folder of their own.
    void SetUp() override
    {
        // The previous value is kept so TearDown can put it back. The image cache then falls under
        // the test folder's runtime folder, which the web image test checks by path.
        if (const char* previous = std::getenv("XDG_RUNTIME_DIR")) savedRuntimeFolder = previous;
        ::setenv("XDG_RUNTIME_DIR", folder.folder("runtime").c_str(), 1);
    }
    // Restoring the old value, or unsetting it when there was none, keeps the redirected folder
    // from leaking into later tests in the same process.
    void TearDown() override
    {
        if (savedRuntimeFolder)
            ::setenv("XDG_RUNTIME_DIR", savedRuntimeFolder->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }

    // Runs a program in the test folder; returns its output or "error: <message>".
    std::string run(const std::string& source)
    {
        // A new RuntimeRun per call drops the image names and graphics events of the previous run,
        // so the helpers below always see the latest program only.
        program = std::make_unique<RuntimeRun>();
        // Relative image names resolve against this folder, which is why the expected paths are
        // built from folder.root().
        program->runtime->workingDirectory = folder.root();
        program->run(source);
        // Output written before a failure is kept in front of the "error: " text.
        return program->error ? program->runtime->output + "error: " + program->error->message
                              : program->runtime->output;
    }

    std::vector<BasicGraphicsCommand> drawCommands() const
    {
        // Keeps only Draw events, in the order they were raised, and ignores every other kind of
        // graphics event.
        std::vector<BasicGraphicsCommand> commands;
        for (const BasicGraphicsEvent& event : program->graphicsEvents)
            if (const auto* draw = std::get_if<BasicGraphicsEvent::Draw>(&event.value))
                commands.push_back(draw->command);
        return commands;
    }

    std::vector<std::string> keys() const
    {
        // Lists the names in the container's own iteration order, which the expected vectors in
        // the tests follow.
        std::vector<std::string> names;
        for (const auto& [name, path] : BasicLibraryState::of(*program->runtime).imagePaths) names.push_back(name);
        return names;
    }

    ModuleTestFolder folder;
    LoopbackHTTPServer server{images};
    std::unique_ptr<RuntimeRun> program;
    std::optional<std::string> savedRuntimeFolder;
};

} // namespace

// A relative name registers three entries: its absolute path, the name as given and an image key,
// here Image3. WriteLine(p) prints that absolute path, and all three lookups reach the same 640 by
// 480 header.
TEST_F(ImageListTests, ALoadedImageAnswersByItsNameItsPathAndItsImageKey)
{
    folder.write("Assets/a.png", png(640, 480));
    const std::string path = (folder.root() / "Assets/a.png").string();
    EXPECT_EQ(run("p = ImageList.LoadImage(\"Assets/a.png\")\nTextWindow.WriteLine(p)\n"
                  "TextWindow.WriteLine(ImageList.GetWidthOfImage(\"Assets/a.png\"))\n"
                  "TextWindow.WriteLine(ImageList.GetWidthOfImage(p))\n"
                  "TextWindow.WriteLine(ImageList.GetHeightOfImage(\"Image3\"))"),
              path + "\n640\n640\n480\n");
    EXPECT_EQ(keys(), (std::vector<std::string>{path, "Assets/a.png", "Image3"}));

    // An absolute name is its own path, so the image key counts one entry less.
    EXPECT_EQ(run("ImageList.LoadImage(\"" + path + "\")"), "");
    EXPECT_EQ(keys(), (std::vector<std::string>{path, "Image2"}));
}

TEST_F(ImageListTests, LoadAndSizeFailuresNameTheImage)
{
    // The text file exists, so loading it succeeds; only the size lookup fails, and its message
    // names the image.
    folder.write("notes.txt", "not an image at all");
    EXPECT_EQ(run("ImageList.LoadImage(\"nope.png\")"), "error: ImageList.LoadImage could not find 'nope.png'.");
    // A failed load registers nothing, not even an image key.
    EXPECT_TRUE(BasicLibraryState::of(*program->runtime).imagePaths.empty());
    EXPECT_EQ(run("ImageList.LoadImage(\"notes.txt\")\nx = ImageList.GetWidthOfImage(\"notes.txt\")"),
              "error: ImageList could not read dimensions for 'notes.txt'.");
    EXPECT_EQ(run("x = ImageList.GetHeightOfImage()"), "error: ImageList.GetHeightOfImage is missing argument 1.");
}

// Unlike the size members, this member does not treat a missing argument as an error. The argument
// comes back as empty text, printed as "[]".
TEST_F(ImageListTests, GetImagePathGivesItsArgumentBack)
{
    EXPECT_EQ(run("TextWindow.WriteLine(ImageList.GetImagePath(\"any text/at all.png\"))\n"
                  "TextWindow.WriteLine(\"[\" + ImageList.GetImagePath() + \"]\")"),
              "any text/at all.png\n[]\n");
}

TEST_F(ImageListTests, AWebImageIsDownloadedOnceIntoTheCacheAndSizesWithoutANewDownload)
{
    std::string url = server.url("/one/pic.png");
    // Upper-cases the scheme, so the test shows that "HTTP" is still taken as a web address and
    // that the entry is stored under the address exactly as typed.
    url.replace(0, 4, "HTTP");
    const std::string output = run("p = ImageList.LoadImage(\"" + url + "\")\nq = ImageList.LoadImage(\"" + url +
                                   "\")\n"
                                   "TextWindow.WriteLine(p = q)\nTextWindow.WriteLine(ImageList.GetWidthOfImage(\"" +
                                   url +
                                   "\"))\n"
                                   "TextWindow.WriteLine(p)");
    // Asserted first so the at() call on the next line cannot throw.
    ASSERT_EQ(BasicLibraryState::of(*program->runtime).imagePaths.count(url), 1u) << output;
    const std::filesystem::path cached = BasicLibraryState::of(*program->runtime).imagePaths.at(url);
    // Both loads return the same cached path, so p = q prints True. The width 12 comes from the
    // downloaded 12 by 34 header.
    EXPECT_EQ(output, "True\n12\n" + cached.string() + "\n");
    // Two loads and one size query together make a single request.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(cached.parent_path(), basicImageCacheFolder());
    EXPECT_EQ(cached.parent_path(), folder.root() / "runtime/orvanta/Orvanta-ImageCache");
    // Only the end of the cached name is pinned: a hyphen followed by the address's last segment.
    EXPECT_TRUE(cached.filename().string().ends_with("-pic.png")) << cached;

    // A web address that was never loaded is not downloaded for its size.
    EXPECT_EQ(run("x = ImageList.GetWidthOfImage(\"" + server.url("/two/pic.png") + "\")"),
              "error: ImageList could not read dimensions for '" + server.url("/two/pic.png") + "'.");
    // The count stays at one, so no request went out for the second address.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(ImageListTests, CachedFilesOfDifferentAddressesKeepApart)
{
    // Calls resolvedImageURL directly on a runtime that never ran a program, so no name is loaded
    // and each call fetches.
    RuntimeRun run;
    const std::filesystem::path one = resolvedImageURL(*run.runtime, server.url("/one/pic.png"));
    const std::filesystem::path two = resolvedImageURL(*run.runtime, server.url("/two/pic.png"));
    // The root address has no file name, so its cached file gets a generated name that begins with
    // "image-" and ends with ".img".
    const std::filesystem::path root = resolvedImageURL(*run.runtime, server.url(""));
    EXPECT_NE(one, two);
    EXPECT_EQ(fileText(one), png(12, 34));
    EXPECT_EQ(fileText(two), png(56, 78));
    EXPECT_TRUE(root.filename().string().starts_with("image-") && root.filename().string().ends_with(".img")) << root;
    // Not loaded, so every resolution downloads again.
    resolvedImageURL(*run.runtime, server.url("/one/pic.png"));
    // Three distinct addresses plus the repeated first one make four requests.
    EXPECT_EQ(server.requests().size(), 4u);

    // A 404 reply comes out as an exception whose text contains the status code.
    try {
        resolvedImageURL(*run.runtime, server.url("/three/pic.png"));
        ADD_FAILURE() << "a missing web image resolved";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("404"), std::string::npos) << error.what();
    }
}

TEST_F(ImageListTests, FileAddressesAndPlainPathsAreLocal)
{
    folder.write("b.png", png(3, 4));
    RuntimeRun run;
    run.runtime->workingDirectory = folder.root();
    EXPECT_EQ(resolvedImageURL(*run.runtime, "b.png"), folder.root() / "b.png");
    // The resolver does not treat a file: address as a web scheme. It joins the address to the
    // working directory as a relative path with its run of slashes collapsed, and requests
    // nothing.
    EXPECT_EQ(resolvedImageURL(*run.runtime, "file:///tmp/x.png"), folder.root() / "file:/tmp/x.png");
    EXPECT_TRUE(server.requests().empty());
}

// DrawImage takes its size from the header, or 64 by 64 when the file has no header.
// DrawResizedImage keeps a fractional size but raises 0 and -5 to 1, as the third expected entry
// shows.
TEST_F(ImageListTests, DrawImageUsesTheHeaderSizeOr64AndDrawResizedImageTheGivenSize)
{
    folder.write("pic.png", png(30, 20));
    folder.write("plain.txt", "no header here");
    const std::string pic = (folder.root() / "pic.png").string();
    // The pen colour set first does not reach image commands; each one carries Black, White, width
    // 1 and Arial either way.
    ASSERT_EQ(run("GraphicsWindow.PenColor = \"Red\"\nGraphicsWindow.DrawImage(\"pic.png\", 5, 6)\n"
                  "GraphicsWindow.DrawImage(\"plain.txt\", 0, 0)\n"
                  "GraphicsWindow.DrawResizedImage(\"pic.png\", 1, 2, 0, -5)\n"
                  "GraphicsWindow.DrawResizedImage(\"pic.png\", 1, 2, 300.5, 200)"),
              "");
    const std::vector<BasicGraphicsCommand> commands = drawCommands();
    ASSERT_EQ(commands.size(), 4u);
    struct Expected {
        double x, y, width, height;
        std::string path;
    };
    const std::vector<Expected> expected = {{5, 6, 30, 20, pic},
                                            {0, 0, 64, 64, (folder.root() / "plain.txt").string()},
                                            {1, 2, 1, 1, pic},
                                            {1, 2, 300.5, 200, pic}};
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const BasicGraphicsCommand& command = commands[i];
        EXPECT_EQ(command.kind, Kind::image) << i;
        EXPECT_EQ(command.x, expected[i].x) << i;
        EXPECT_EQ(command.y, expected[i].y) << i;
        EXPECT_EQ(command.width, expected[i].width) << i;
        EXPECT_EQ(command.height, expected[i].height) << i;
        EXPECT_EQ(command.imagePath, expected[i].path) << i;
        EXPECT_EQ(command.penColor, "Black") << i;
        EXPECT_EQ(command.brushColor, "White") << i;
        EXPECT_EQ(command.penWidth, 1) << i;
        EXPECT_EQ(command.fontName, "Arial") << i;
    }
}

// Each case stops at its first failure and leaves no draw command. A missing image is reported
// before a missing fourth argument, and member names are echoed as the program wrote them.
TEST_F(ImageListTests, ImageDrawingFailsWithTheFirstFailingStep)
{
    folder.write("pic.png", png(30, 20));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"graphicswindow.DRAWIMAGE(\"nope.png\", 1, 2)", "graphicswindow.DRAWIMAGE could not find image 'nope.png'."},
        {"GraphicsWindow.DrawResizedImage(\"nope.png\", 1, 2)",
         "GraphicsWindow.DrawResizedImage could not find image 'nope.png'."},
        {"GraphicsWindow.DrawResizedImage(\"pic.png\", 1, 2)",
         "GraphicsWindow.DrawResizedImage is missing argument 4."},
        {"GraphicsWindow.DrawImage(\"pic.png\", 1)", "GraphicsWindow.DrawImage is missing argument 3."},
        {"GraphicsWindow.DrawImage()", "GraphicsWindow.DrawImage is missing argument 1."},
    };
    for (const auto& [call, message] : cases) {
        EXPECT_EQ(run(call), "error: " + message) << call;
        EXPECT_TRUE(drawCommands().empty()) << call;
    }
}

TEST_F(ImageListTests, DrawingAWebAddressDownloadsItEveryTimeUnlessItWasLoaded)
{
    // An address that was never loaded is fetched on every draw, giving two requests; the width 56
    // comes from that download.
    const std::string url = server.url("/two/pic.png");
    ASSERT_EQ(run("GraphicsWindow.DrawImage(\"" + url + "\", 0, 0)\nGraphicsWindow.DrawImage(\"" + url + "\", 0, 0)"),
              "");
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(drawCommands().at(0).width, 56);
    // After LoadImage the download happens once, and drawing by address or by the key Image3
    // reuses the cached file, so the count rises by one only.
    ASSERT_EQ(run("ImageList.LoadImage(\"" + url + "\")\nGraphicsWindow.DrawImage(\"" + url +
                  "\", 0, 0)\n"
                  "GraphicsWindow.DrawImage(\"Image3\", 0, 0)"),
              "");
    EXPECT_EQ(server.requests().size(), 3u);
    // Only the two draws of the latest run are listed, because run() replaced the earlier program.
    EXPECT_EQ(drawCommands().size(), 2u);
}
