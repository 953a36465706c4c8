// PowerUtility, PowerAudio and the clipboard providers, with and without installed services.
#include "ExtensionProviderTestSupport.hpp"

#include "ExtensionProviders/BasicPlatformServices.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Puts a folder holding a stand-in xdg-open (which writes its argument to a file) first on
// PATH, or an empty folder only when `withOpener` is false.
class OpenerOnPath {
public:
    // Writes a shell script named xdg-open that records "$#|$1" into a .part file and then moves
    // it into place, so received() never reads a half-written record. PATH is replaced by just the
    // bin folder, which is why the script calls mv by its full path.
    OpenerOnPath(const fs::path& folder, bool withOpener) : record_(folder / "opened.txt")
    {
        const fs::path bin = folder / "bin";
        fs::create_directories(bin);
        if (withOpener) {
            std::ofstream(bin / "xdg-open")
                << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << record_.string() << ".part' && /bin/mv '"
                << record_.string() << ".part' '" << record_.string() << "'\n";
            ::chmod((bin / "xdg-open").c_str(), 0755);
        }
        // If PATH was unset, it is restored as an empty string.
        saved_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", bin.c_str(), 1);
    }
    ~OpenerOnPath() { ::setenv("PATH", saved_.c_str(), 1); }

    // What the stand-in received ("<argument count>|<first argument>"), waiting for it to run.
    std::string received() const
    {
        // Polls every 20 ms, up to 500 times (about 10 s). If the record never appears, the stream
        // fails to open and empty text is returned.
        for (int i = 0; i < 500 && !fs::exists(record_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(record_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    fs::path record_;
    std::string saved_;
};

class FakeClipboard : public BasicClipboardService {
public:
    // Holds text in an optional: clear empties it, and containsImage is always false.
    void clear() override { text.reset(); }
    bool containsText() override { return text.has_value(); }
    bool containsImage() override { return false; }
    bool setText(const std::string& utf8) override
    {
        text = utf8;
        return true;
    }
    std::optional<std::string> text;
};

class FakeSound : public BasicSoundService {
public:
    // Records every path it is given but succeeds only for .wav files; each alert bumps the
    // counter.
    bool playFile(const fs::path& path) override
    {
        played.push_back(path);
        return path.extension() == ".wav";
    }
    void playAlert() override { ++alerts; }
    std::vector<fs::path> played;
    int alerts = 0;
};

} // namespace

TEST(PlatformProviders, OpenerReceivesTheResolvedTargetAsItsOnlyArgument)
{
    ExtensionTestFolder folder;
    OpenerOnPath opener(folder.path, true);
    const auto run = runWithExtensions("TextWindow.WriteLine(PowerUtility.RunApp(\"tool\"))", folder.path);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.output, "True\n");
    // "tool" is resolved against the run's folder and handed to the opener as one absolute-path
    // argument.
    EXPECT_EQ(opener.received(), "1|" + (folder.path / "tool").string());
}

TEST(PlatformProviders, WebsitesMustBeHttpAndAMissingOpenerGivesFalse)
{
    ExtensionTestFolder folder;
    {
        OpenerOnPath opener(folder.path, true);
        const auto run =
            runWithExtensions("TextWindow.WriteLine(System.OpenWebsite(\"HTTPS://example.org/a b\"))", folder.path);
        // The space in the URL gets the same refusal as a wrong scheme, while an upper-case scheme
        // is accepted.
        EXPECT_EQ(run.error, "System.OpenWebsite accepts only http:// or https:// URLs.");
        const auto web =
            runWithExtensions("TextWindow.WriteLine(System.OpenWebsite(\"HTTPS://example.org/?q=1;x\"))", folder.path);
        EXPECT_EQ(web.output, "True\n");
        // The query, including ";", arrives unchanged as a single argument, so the target is not
        // split by a shell.
        EXPECT_EQ(opener.received(), "1|HTTPS://example.org/?q=1;x");
    }
    const struct {
        std::string call;
        std::string error;
    } failures[] = {
        {"PowerUtility.OpenWebsite(\"mailto:a@b.c\")", "System.OpenWebsite accepts only http:// or https:// URLs."},
        {"PowerUtility.openWEBsite()", "System.openWEBsite needs a destination."},
        {"PowerUtility.RunApp(\"\")", "System.RunApp needs a destination."},
    };
    for (const auto& failure : failures)
        EXPECT_EQ(runWithExtensions("x = " + failure.call, folder.path).error, failure.error) << failure.call;

    OpenerOnPath none(folder.path / "empty", false);
    // With no opener on PATH, RunApp answers False instead of raising an error.
    EXPECT_EQ(runWithExtensions("TextWindow.WriteLine(PowerUtility.RunApp(\"tool\"))", folder.path).output, "False\n");
}

TEST(PlatformProviders, WithoutServicesSoundsFailAlertsSucceedAndTheClipboardIsEmpty)
{
    ExtensionTestFolder folder;
    const auto run = runWithExtensions(R"(
TextWindow.WriteLine(PowerAudio.PlaySound("a.wav"))
TextWindow.WriteLine(PowerAudio.PlayBeep())
TextWindow.WriteLine(Audio.PlayHand())
TextWindow.WriteLine(Clipboard.SetText("x"))
TextWindow.WriteLine(Clipboard.ContainsText())
TextWindow.WriteLine(Clipboard.Clear())
TextWindow.WriteLine(PowerClipboard.ContainsAudio()))",
                                       folder.path);
    EXPECT_EQ(run.error, "");
    // In order: PlaySound False, PlayBeep True, PlayHand True, SetText False, ContainsText False,
    // Clear True, ContainsAudio False.
    EXPECT_EQ(run.output, "False\nTrue\nTrue\nFalse\nFalse\nTrue\nFalse\n");
}

TEST(PlatformProviders, InstalledServicesAnswerSoundAndClipboardMembers)
{
    ExtensionTestFolder folder;
    auto clipboard = std::make_shared<FakeClipboard>();
    auto sound = std::make_shared<FakeSound>();
    BasicPlatformServices::setClipboardService(clipboard);
    BasicPlatformServices::setSoundService(sound);
    const auto run = runWithExtensions(R"(
TextWindow.WriteLine(PowerClipboard.SetText(12))
TextWindow.WriteLine(Clipboard.ContainsText() + " " + Clipboard.ContainsImage() + " " + Clipboard.ContainsAudio())
TextWindow.WriteLine(PowerAudio.PlaySound("music/a.wav") + " " + PowerAudio.PlaySound("notes.txt"))
TextWindow.WriteLine(PowerAudio.PlayQuestion()))",
                                       folder.path);
    // The services are cleared before any assertion, so a failing ASSERT cannot leave them
    // installed for later tests.
    BasicPlatformServices::setClipboardService(nullptr);
    BasicPlatformServices::setSoundService(nullptr);
    EXPECT_EQ(run.error, "");
    // SetText(12) stores "12". Both sound paths reach the service, but only the .wav answers True.
    // PlayQuestion counts as one alert.
    EXPECT_EQ(run.output, "True\nTrue False False\nTrue False\nTrue\n");
    EXPECT_EQ(clipboard->text, "12");
    ASSERT_EQ(sound->played.size(), 2u);
    // The relative sound path is resolved under the run's folder.
    EXPECT_EQ(sound->played[0], folder.path / "music" / "a.wav");
    EXPECT_EQ(sound->alerts, 1);
}
