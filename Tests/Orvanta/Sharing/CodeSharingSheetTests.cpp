// The code sharing sheet against a registry test server on 127.0.0.1: uploading a project,
// downloading projects and single programs, and the sheet's presentation from the main window.
#include "Sharing/SharingTestSupport.hpp"

#include "Registry/RegistryClientFixture.hpp"
#include "Run/RunTestSupport.hpp"
#include "Sharing/BasicCodeSharingSheet.hpp"
#include "Sharing/SharingInstallation.hpp"
#include "Shell/OrvantaCommandBar.hpp"
#include "Shell/OrvantaMainWindow.hpp"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace fs = std::filesystem;
using RunTestSupport::waitFor;
using SharingTesting::readZip;
using SharingTesting::TemporaryTree;

namespace {

// gtest uses this PrintTo overload to show QString values as quoted text in failure messages.
inline void PrintTo(const QString& text, std::ostream* stream) { *stream << '"' << text.toStdString() << '"'; }

class CodeSharingSheetTest : public ::testing::Test {
protected:
    // Writes the registry fixture data into the temporary tree and starts the test server on it.
    // An empty origin means the server did not start, and the assertion stops the test.
    void SetUp() override
    {
        const fs::path fixture = tree_.write("fixture.json", RegistryTesting::fixtureJSON);
        server_ = std::make_unique<RegistryTesting::Server>(fixture);
        ASSERT_FALSE(server_->origin().empty());
    }

    // Makes a new client on each call, pointed at the test server's origin and session.
    ORVRegistryClient client() const { return ORVRegistryClient(server_->origin(), server_->session()); }

    // A shown sheet; `opened` collects the calls of its open callback.
    BasicCodeSharingSheet* sheet(BasicCodeSharingMode mode, const QString& source = {}, const QString& title = {},
                                 std::optional<QString> file = std::nullopt)
    {
        // The open callback records each request in opened_ as "entry|title" for later comparison.
        BasicCodeSharingSheet::Inputs inputs{
            mode,
            source,
            title,
            std::move(file),
            [this](const QString& entry, const QString& shownTitle) { opened_.append(entry + "|" + shownTitle); },
            client()};
        // parent_ owns the sheet through Qt's parent chain, so sheets made in a test are deleted
        // with the fixture unless they are deleted earlier.
        auto* made = new BasicCodeSharingSheet(std::move(inputs), &parent_);
        made->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(made));
        return made;
    }

    // The code of a project share uploaded straight through the client.
    std::string uploadedProjectCode(const std::string& archive) const
    {
        // Uploads an archive straight through the client with the title Direct, so download tests
        // get a real code without driving the upload UI.
        return client().uploadProject(archive, "Direct").code;
    }

    // Members are destroyed in reverse order: sheets under parent_ go first, then the server, then
    // the temporary tree that holds its fixture file.
    TemporaryTree tree_;
    std::unique_ptr<RegistryTesting::Server> server_;
    QWidget parent_;
    QStringList opened_;
};

void saveScreenshot(QWidget& widget, const QString& name)
{
    // ORV_SCREENSHOT_DIR is a compile-time path. The directory is created if missing, and the
    // grabbed image is saved under `name`.
    QDir().mkpath(QStringLiteral(ORV_SCREENSHOT_DIR));
    EXPECT_TRUE(widget.grab().save(QStringLiteral(ORV_SCREENSHOT_DIR "/") + name));
}

// A project manifest naming Main.sb as the entry point and Maze as the title; downloads of
// archives holding it show the title Maze.
const std::string mainManifest = R"({"entryPoint": "Main.sb", "format": 1, "title": "Maze"})";

} // namespace

TEST_F(CodeSharingSheetTest, UploadNeedsASavedFileWithSomeText)
{
    const QString unsavedNote = "Save this .sb file first. Project sharing needs its folder so imported modules and "
                                "linked assets can be included.";
    const QString savedNote = "The project folder, current editor contents, imported modules, and linked files will "
                              "be packaged into a ZIP. Anyone with its code can download a copy. Review project "
                              "contents for private information first.";
    // An unsaved file disables upload and shows the save note. A saved file holding only
    // whitespace gets the packaging note but stays disabled. A saved file with text enables the
    // button.
    const struct {
        QString source;
        std::optional<QString> file;
        QString note;
        bool enabled;
    } cases[] = {
        {"TextWindow.WriteLine(1)", std::nullopt, unsavedNote, false},
        {" \n\t\n", QString("/tmp/Main.sb"), savedNote, false},
        {"TextWindow.WriteLine(1)", QString("/tmp/Main.sb"), savedNote, true},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.source.toStdString());
        BasicCodeSharingSheet* shown = sheet(BasicCodeSharingMode::upload, example.source, "Main", example.file);
        EXPECT_EQ(shown->size(), QSize(510, 410));
        EXPECT_EQ(shown->uploadNote()->text(), example.note);
        EXPECT_EQ(shown->uploadButton()->text(), "Upload Project");
        EXPECT_EQ(shown->uploadButton()->isEnabled(), example.enabled);
        EXPECT_FALSE(shown->errorBannerBox()->isVisible());
        // Only the enabled case is captured, so the saved image shows the usable card.
        if (example.enabled) saveScreenshot(*shown, "code-sharing-upload-card.png");
        // Each sheet is closed before the next case opens a new one.
        shown->dismiss();
    }
}

TEST_F(CodeSharingSheetTest, UploadPacksTheEditorTextAndShowsTheCodeToCopy)
{
    const fs::path program = tree_.write("Game/Maze.sb", "saved");
    tree_.write("Game/Walls.sb", "Sub Walls\nEndSub\n");
    // The sheet gets edited text that differs from the saved file, so the archive shows which of
    // the two is packed.
    BasicCodeSharingSheet* shown = sheet(BasicCodeSharingMode::upload, "TextWindow.WriteLine(\"edited\")", "Maze",
                                         QString::fromStdString(program));

    shown->uploadButton()->click();
    // Right after the click the sheet is busy, and the button is relabelled and disabled until the
    // upload finishes.
    EXPECT_TRUE(shown->isWorking());
    EXPECT_EQ(shown->uploadButton()->text(), "Packaging & Uploading…");
    EXPECT_EQ(shown->uploadButton()->accessibleName(), "Packaging & Uploading…");
    EXPECT_FALSE(shown->uploadButton()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !shown->isWorking(); }));

    EXPECT_EQ(shown->errorMessage(), "");
    ASSERT_TRUE(shown->shareResult());
    const std::string code = shown->shareResult()->code;
    EXPECT_EQ(code.size(), 6u);
    EXPECT_EQ(shown->codeLabel()->text().toStdString(), code);
    EXPECT_EQ(shown->linkLabel()->text().toStdString(), "https://registry.invalid/s/" + code);
    EXPECT_TRUE(shown->codeLabel()->isVisible());
    EXPECT_FALSE(shown->uploadButton()->isVisible());

    // The server records each request. The single upload carries the title in the X-ORV-Title
    // header and the ZIP body as base64.
    const nlohmann::json requests = server_->requests();
    ASSERT_EQ(requests.size(), 1u);
    std::string title;
    for (const auto& header : requests[0]["headers"])
        if (header[0] == "X-ORV-Title") title = header[1];
    EXPECT_EQ(title, "Maze");
    const auto entries = readZip(RegistryTesting::base64Decoded(requests[0]["bodyBase64"]));
    // The program's entry holds the editor text, not the saved "saved". A sibling file from its
    // folder is packed too, and both sit under Project/.
    EXPECT_EQ(entries.at("Project/Maze.sb"), "TextWindow.WriteLine(\"edited\")");
    EXPECT_EQ(entries.at("Project/Walls.sb"), "Sub Walls\nEndSub\n");

    // Each copy button puts its text on the system clipboard; the link is the registry share
    // address followed by the code.
    shown->copyCodeButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), code);
    shown->copyLinkButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "https://registry.invalid/s/" + code);
    saveScreenshot(*shown, "code-sharing-upload.png");
    shown->dismiss();
}

TEST_F(CodeSharingSheetTest, AFailedUploadKeepsTheCardAndShowsTheError)
{
    const fs::path program = tree_.write("Game/Maze.sb", "saved");
    // The next response is replaced by a 503 with a JSON error body, and the banner shows the
    // status, error code and message.
    server_->inject({{"status", 503},
                     {"body", R"({"error": {"code": "maintenance", "message": "Back soon."}})"},
                     {"headers", {{"Content-Type", "application/json"}}}});
    BasicCodeSharingSheet* shown = sheet(BasicCodeSharingMode::upload, "x", "Maze", QString::fromStdString(program));
    shown->uploadButton()->click();
    ASSERT_TRUE(waitFor([&] { return !shown->isWorking(); }));
    EXPECT_EQ(shown->errorBanner()->text(), "Registry error (503, maintenance): Back soon.");
    EXPECT_TRUE(shown->errorBannerBox()->isVisible());
    // After a failure the upload button stays visible and enabled, and no share result is kept.
    EXPECT_TRUE(shown->uploadButton()->isVisible());
    EXPECT_TRUE(shown->uploadButton()->isEnabled());
    EXPECT_FALSE(shown->shareResult());
    shown->dismiss();
}

TEST_F(CodeSharingSheetTest, TheCodeFieldKeepsOnlyShareCodeCharacters)
{
    BasicCodeSharingSheet* shown = sheet(BasicCodeSharingMode::download);
    EXPECT_EQ(shown->size(), QSize(510, 430));
    EXPECT_EQ(shown->codeField()->placeholderText(), "ABC234");
    const struct {
        QString typed;
        QString kept;
        bool enabled;
    } cases[] = {
        {"abc-234x9", "ABC234", true},   {"O0I1", "", false}, {"abc23", "ABC23", false}, {"zzzzzzzz", "ZZZZZZ", true},
        {"é b c 2 3 4", "BC234", false},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.typed.toStdString());
        // Each case starts from an empty field, so earlier text cannot count toward the
        // six-character limit.
        shown->codeField()->clear();
        shown->codeField()->insert(example.typed);
        EXPECT_EQ(shown->codeField()->text(), example.kept);
        EXPECT_EQ(shown->shareCode(), example.kept);
        EXPECT_EQ(shown->downloadButton()->isEnabled(), example.enabled);
    }
    shown->dismiss();
}

TEST_F(CodeSharingSheetTest, DownloadInstallsAProjectAndOpensItOnRequest)
{
    // A three-entry project is uploaded first so the download has a real code; Lib/Walls.sb puts a
    // folder inside it.
    const std::string code = uploadedProjectCode(SharingTesting::makeZip(
        {{"Project/.orv-project.json", mainManifest}, {"Project/Main.sb", "x = 1"}, {"Project/Lib/Walls.sb", "y"}}));
    BasicCodeSharingSheet* shown = sheet(BasicCodeSharingMode::download);
    bool closed = false;
    QObject::connect(shown, &BasicCodeSharingSheet::dismissed, [&closed] { closed = true; });
    // The code is entered in lower case to check that it is still accepted after upper-casing.
    shown->codeField()->setText(QString::fromStdString(code).toLower());
    shown->downloadButton()->click();
    EXPECT_EQ(shown->downloadButton()->text(), "Downloading…");
    EXPECT_FALSE(shown->downloadButton()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !shown->isWorking(); }));

    EXPECT_EQ(shown->errorMessage(), "");
    // Installation goes to a folder named by the code, with the manifest's entry point inside it.
    const fs::path entry = BasicProjectArchive::installedProjectFolder(code) / "Main.sb";
    EXPECT_EQ(SharingTesting::readFile(entry), "x = 1");
    EXPECT_EQ(shown->downloadedTitleLabel()->text(), "Maze");
    // .orv-project.json, Main.sb, Lib, Lib/Walls.sb
    EXPECT_EQ(shown->downloadedNoteLabel()->text(),
              "The download passed its SHA-256 check. 4 file(s) are hydrated "
              "locally. Your current tab has not been changed.");
    EXPECT_EQ(shown->downloadedPathView()->toPlainText().toStdString(), entry.string());
    EXPECT_TRUE(shown->openProjectButton()->isVisible());
    EXPECT_TRUE(shown->downloadButton()->isEnabled());
    saveScreenshot(*shown, "code-sharing-download.png");

    // Opening calls the callback with the entry path and title, then emits dismissed and hides the
    // sheet.
    shown->openProjectButton()->click();
    EXPECT_EQ(opened_, QStringList{QString::fromStdString(entry.string()) + "|Maze"});
    EXPECT_TRUE(closed);
    EXPECT_FALSE(shown->isVisible());
}

TEST_F(CodeSharingSheetTest, ASingleProgramShareFallsBackToItsProgram)
{
    BasicCodeSharingSheet* shown = sheet(BasicCodeSharingMode::download);
    // The fixture serves LEGACY as a single program. It installs as prog.sb, takes its title from
    // the file name and counts one file.
    shown->codeField()->setText("LEGACY");
    shown->downloadButton()->click();
    ASSERT_TRUE(waitFor([&] { return !shown->isWorking(); }));
    EXPECT_EQ(shown->errorMessage(), "");
    const fs::path entry = BasicProjectArchive::installedProjectFolder("LEGACY") / "prog.sb";
    EXPECT_EQ(SharingTesting::readFile(entry), "TextWindow.WriteLine(1)\n");
    EXPECT_EQ(shown->downloadedTitleLabel()->text(), "prog");
    EXPECT_EQ(shown->downloadedNoteLabel()->text(),
              "The download passed its SHA-256 check. 1 file(s) are hydrated "
              "locally. Your current tab has not been changed.");
    shown->dismiss();
}

TEST_F(CodeSharingSheetTest, FailedDownloadsShowTheirErrorAndNoCard)
{
    const struct {
        QString code;
        QString message;
    } cases[] = {
        // The fixture's project share holds bytes that are no ZIP file.
        {"PRJ234", "The shared project archive is invalid or contains unsafe paths."},
        {"NXNE22", "Registry error (404, share_not_found): No share has this code."},
    };
    BasicCodeSharingSheet* shown = sheet(BasicCodeSharingMode::download);
    // A successful download first: each new download clears the earlier card.
    shown->codeField()->setText("LEGACY");
    shown->downloadButton()->click();
    ASSERT_TRUE(waitFor([&] { return !shown->isWorking(); }));
    ASSERT_TRUE(shown->downloadedProject());
    for (const auto& example : cases) {
        SCOPED_TRACE(example.code.toStdString());
        shown->codeField()->setText(example.code);
        shown->downloadButton()->click();
        // These checks run right after the click, before the wait: starting a download clears the
        // earlier card and any banner at once.
        EXPECT_FALSE(shown->downloadedProject());
        EXPECT_FALSE(shown->errorBannerBox()->isVisible());
        ASSERT_TRUE(waitFor([&] { return !shown->isWorking(); }));
        EXPECT_EQ(shown->errorBanner()->text(), example.message);
        EXPECT_TRUE(shown->errorBannerBox()->isVisible());
        EXPECT_FALSE(shown->openProjectButton()->isVisible());
        EXPECT_TRUE(shown->downloadButton()->isEnabled());
    }
    // A project that fails to unpack leaves no installed folder behind.
    EXPECT_FALSE(fs::exists(BasicProjectArchive::installedProjectFolder("PRJ234")));
    shown->dismiss();
}

TEST_F(CodeSharingSheetTest, ADownloadGoesOnAfterTheSheetIsClosed)
{
    const std::string archive =
        SharingTesting::makeZip({{"Shared/.orv-project.json", mainManifest}, {"Shared/Main.sb", "z"}});
    const std::string code = uploadedProjectCode(archive);
    // The injected reply serves the same archive after a delay, with a checksum and the project
    // format header, so the download is still pending when Escape closes the sheet.
    server_->inject({{"delay", 1},
                     {"bodyBase64", QByteArray::fromStdString(archive).toBase64().toStdString()},
                     {"checksum", true},
                     {"headers", {{"X-ORV-Share-Format", "project"}}}});
    // QPointer becomes null once the sheet is deleted, which lets the wait below observe its
    // deletion.
    QPointer<BasicCodeSharingSheet> shown = sheet(BasicCodeSharingMode::download);
    shown->codeField()->setText(QString::fromStdString(code));
    shown->downloadButton()->click();
    QTest::keyClick(shown, Qt::Key_Escape);
    EXPECT_FALSE(shown->isVisible());
    const fs::path entry = BasicProjectArchive::installedProjectFolder(code) / "Main.sb";
    // The download must still install the file, and the closed sheet is expected to be deleted
    // afterwards.
    EXPECT_TRUE(waitFor([&] { return fs::exists(entry) && !shown; }));
    EXPECT_EQ(SharingTesting::readFile(entry), "z");
}

TEST_F(CodeSharingSheetTest, TheShareMenuPresentsTheSheetAndOpensTheInstalledProject)
{
    const fs::path program = tree_.write("Game/Maze.sb", "TextWindow.WriteLine(\"saved\")");
    OrvantaMainWindow window;
    // Hooks the sharing sheet into the window's share menu, with a factory that returns a client
    // for the test server.
    SharingInstallation::install(window, [this] { return client(); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The saved program is opened as if from the file manager, so the upload sheet has a saved
    // file with text.
    window.actions().openFilesFromFinder({QString::fromStdString(program.string())});
    // Finds the visible sheet among the window's children, or returns null when none is shown.
    const auto sheetShown = [&window] {
        for (auto* shown : window.findChildren<BasicCodeSharingSheet*>())
            if (shown->isVisible()) return shown;
        return static_cast<BasicCodeSharingSheet*>(nullptr);
    };
    QMenu* menu = window.commandBar()->shareMenuButton()->menu();
    // Looks up a share menu entry by its exact text, ellipsis included.
    const auto action = [menu](const QString& text) {
        for (QAction* item : menu->actions())
            if (item->text() == text) return item;
        return static_cast<QAction*>(nullptr);
    };

    action("Upload Code…")->trigger();
    ASSERT_TRUE(waitFor([&] { return sheetShown() != nullptr; }));
    EXPECT_EQ(sheetShown()->mode(), BasicCodeSharingMode::upload);
    EXPECT_EQ(sheetShown()->windowTitle(), "Upload BASIC Project");
    EXPECT_TRUE(sheetShown()->uploadButton()->isEnabled());
    sheetShown()->doneButton()->click();
    EXPECT_EQ(sheetShown(), nullptr);
    // Closing with Done also clears the code share mode in the window state.
    EXPECT_EQ(window.state().codeShareMode, std::nullopt);

    action("Download Code…")->trigger();
    ASSERT_TRUE(waitFor([&] { return sheetShown() != nullptr; }));
    BasicCodeSharingSheet* download = sheetShown();
    EXPECT_EQ(download->mode(), BasicCodeSharingMode::download);
    EXPECT_EQ(download->codeField()->text(), "") << "each presentation starts empty";
    download->codeField()->setText("LEGACY");
    download->downloadButton()->click();
    ASSERT_TRUE(waitFor([&] { return !download->isWorking(); }));
    // Opening the installed project closes the sheet and makes prog.sb the active document.
    download->openProjectButton()->click();

    EXPECT_EQ(sheetShown(), nullptr);
    EXPECT_EQ(window.state().codeShareMode, std::nullopt);
    const EditorDocument& opened = window.state().activeDocument();
    EXPECT_EQ(opened.name, "prog.sb");
    EXPECT_EQ(opened.source, "TextWindow.WriteLine(1)\n");
    EXPECT_EQ(window.state().statusMessage, "Hydrated shared project 'prog' with linked files.");
}
