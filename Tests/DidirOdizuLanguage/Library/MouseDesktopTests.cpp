// Mouse.HideCursor, Mouse.ShowCursor and Desktop.SetWallPaper.
#include "Library/BasicLibraryState.hpp"
#include "ModuleTestFolder.hpp"
#include "RuntimeTestSupport.hpp"

#include <gtest/gtest.h>

namespace {

// Keeps only cursor visibility events, in arrival order, as their isVisible flags; all other
// graphics events are skipped.
std::vector<bool> cursorEvents(const RuntimeRun& run)
{
    std::vector<bool> visible;
    for (const BasicGraphicsEvent& event : run.graphicsEvents)
        if (const auto* change = std::get_if<BasicGraphicsEvent::CursorVisibilityChanged>(&event.value))
            visible.push_back(change->isVisible);
    return visible;
}

TEST(MouseDesktopTests, HideAndShowCursorSendEveryChangeWithoutCountingARender)
{
    RuntimeRun run;
    // Member names match in any case. Each repeated hide sends its own event rather than being
    // dropped. renderOperationCount stays 0, so a cursor change is not counted as a render.
    run.run("Mouse.HideCursor()\nmouse.HIDECURSOR()\nMouse.hidecursor()");
    EXPECT_EQ(run.errorMessage(), "");
    EXPECT_EQ(cursorEvents(run), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(BasicLibraryState::of(*run.runtime).mouseCursorVisible);
    EXPECT_EQ(run.runtime->renderOperationCount, 0);

    // The same run object is reused, so graphicsEvents keeps the three earlier events and the show
    // is appended after them.
    run.run("Mouse.ShowCursor()");
    EXPECT_EQ(cursorEvents(run), (std::vector<bool>{false, false, false, true}));
    EXPECT_TRUE(BasicLibraryState::of(*run.runtime).mouseCursorVisible);
    EXPECT_EQ(run.runtime->renderOperationCount, 0);
}

TEST(MouseDesktopTests, WithoutAGraphicsHandlerTheCursorFlagStillChanges)
{
    // A bare BasicRuntime starts with the cursor visible. invoke returns null for both members,
    // and ShowCursor accepts an extra argument.
    BasicRuntime runtime;
    EXPECT_TRUE(BasicLibraryState::of(runtime).mouseCursorVisible);
    EXPECT_TRUE(runtime.invoke("Mouse.HideCursor", {}).isNull());
    EXPECT_FALSE(BasicLibraryState::of(runtime).mouseCursorVisible);
    EXPECT_TRUE(runtime.invoke("Mouse.ShowCursor", {BasicValue::number(1)}).isNull());
    EXPECT_TRUE(BasicLibraryState::of(runtime).mouseCursorVisible);
}

std::vector<std::string> wallpaperEvents(const RuntimeRun& run)
{
    std::vector<std::string> paths;
    for (const BasicGraphicsEvent& event : run.graphicsEvents)
        if (const auto* wallpaper = std::get_if<BasicGraphicsEvent::SetDesktopWallpaper>(&event.value))
            paths.push_back(wallpaper->path);
    return paths;
}

TEST(MouseDesktopTests, SetWallPaperSendsTheResolvedFileWhetherOrNotItExists)
{
    ModuleTestFolder folder;
    const auto picture = folder.write("Pictures/Sky.PNG", "not really an image");
    RuntimeRun run;
    run.runtime->workingDirectory = folder.root();
    BasicLibraryState::of(*run.runtime).imagePaths["loaded"] = "/somewhere/else/tree.jpg";
    // The file on disk is Pictures/Sky.PNG but the program names pictures/sky.png, and the event
    // carries the path as it is on disk. A missing file still resolves to a path in the working
    // folder. A name kept in imagePaths resolves to its stored path.
    run.run("Desktop.SetWallPaper(\"pictures/sky.png\")\ndesktop.SETWALLPAPER(\"missing.png\")\n"
            "Desktop.SetWallPaper(\"loaded\")");
    EXPECT_EQ(run.errorMessage(), "");
    EXPECT_EQ(
        wallpaperEvents(run),
        (std::vector<std::string>{picture.string(), (folder / "missing.png").string(), "/somewhere/else/tree.jpg"}));
    EXPECT_EQ(run.runtime->renderOperationCount, 0);
}

TEST(MouseDesktopTests, AFailingSetWallPaperSendsNothing)
{
    struct Case {
        const char* program;
        const char* message; // empty: any message
    };
    // The loopback URL on port 1 must fail, but its message is left open.
    const std::vector<Case> cases = {
        {"desktop.setwallpaper()", "desktop.setwallpaper is missing argument 1."},
        {"Desktop.SetWallPaper(\"http://127.0.0.1:1/wallpaper.png\")", ""},
    };
    for (const Case& c : cases) {
        RuntimeRun run;
        run.run(c.program);
        ASSERT_TRUE(run.error.has_value()) << c.program;
        // An empty message string skips the wording check.
        if (*c.message) {
            EXPECT_EQ(run.errorMessage(), c.message);
        }
        // A call that fails sends no wallpaper event at all.
        EXPECT_TRUE(run.graphicsEvents.empty()) << c.program;
    }
}

} // namespace
