/*
 * Checks how BasicSwiftLibraryXPCSession reads a service name from an info dictionary and where it
 * looks for the host executable that serves a given name. Each test builds a throwaway folder of
 * script files or .xpc bundles with Info.json. It then checks which path hostExecutable returns
 * when given an executable folder, or that it returns nothing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Packages/HostLink/BasicSwiftLibraryXPCSession.hpp"

namespace fs = std::filesystem;
using Session = BasicSwiftLibraryXPCSession;

namespace {

// A mkdtemp folder that is removed with everything in it when the test ends; errors during removal
// are ignored.
struct Folder {
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "orv-service-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
    }
    ~Folder()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path executable(const fs::path& relative)
    {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << "#!/bin/sh\n";
        // Gives only the owner read, write and execute permission on a file whose contents are
        // just a shell header line.
        fs::permissions(root / relative, fs::perms::owner_all);
        return root / relative;
    }
    fs::path root;
};

} // namespace

TEST(BrisolaServiceResolution, TheServiceNameComesFromTheInfoWhenItIsText)
{
    EXPECT_EQ(Session::serviceName(nlohmann::json::object()), "io.orvanta.orvanta.Brisola");
    EXPECT_EQ(Session::serviceName({{"ORVBrisolaServiceName", "com.example.App.Brisola"}}), "com.example.App.Brisola");
    // The info value is used whenever it is a string, even an empty one.
    EXPECT_EQ(Session::serviceName({{"ORVBrisolaServiceName", ""}}), "");
    // A non-string value, a missing key or an info that is not an object all fall back to the
    // default name.
    EXPECT_EQ(Session::serviceName({{"ORVBrisolaServiceName", 7}}), "io.orvanta.orvanta.Brisola");
    EXPECT_EQ(Session::serviceName(nlohmann::json::array()), "io.orvanta.orvanta.Brisola");
}

TEST(BrisolaServiceResolution, TheIDEsHostLiesBesideTheExecutableOrInLibexec)
{
    Folder folder;
    EXPECT_EQ(Session::hostExecutable(Session::defaultServiceName, folder.root / "bin"), std::nullopt);
    const auto libexec = folder.executable("libexec/orvanta/Brisola");
    // With nothing present there is no host; once a file exists under the sibling libexec folder,
    // it is found.
    EXPECT_EQ(Session::hostExecutable(Session::defaultServiceName, folder.root / "bin"), libexec);
    const auto beside = folder.executable("bin/Brisola");
    // A file beside the executable in bin wins over the libexec copy once both exist.
    EXPECT_EQ(Session::hostExecutable(Session::defaultServiceName, folder.root / "bin"), beside);
    // Any other name is unavailable outside an exported application.
    EXPECT_EQ(Session::hostExecutable("com.example.App.Brisola", folder.root / "bin"), std::nullopt);
    // An empty name finds nothing either.
    EXPECT_EQ(Session::hostExecutable("", folder.root / "bin"), std::nullopt);
}

TEST(BrisolaServiceResolution, AnExportedApplicationSelectsTheHelperWithItsIdentifier)
{
    Folder folder;
    const fs::path contents = folder.root / "Game.app/Contents";
    for (const char* helper : {"Other", "Mine"}) {
        fs::create_directories(contents / "XPCServices" / (std::string(helper) + ".xpc"));
        // Two helper bundles, each with an Info.json that names its bundle identifier and its
        // executable.
        std::ofstream(contents / "XPCServices" / (std::string(helper) + ".xpc") / "Info.json") << nlohmann::json{
            {"CFBundleIdentifier", std::string("com.example.") + helper}, {"CFBundleExecutable", "Brisola"}};
    }
    fs::create_directories(contents / "XPCServices/Evil.xpc");
    std::ofstream(contents / "XPCServices/Evil.xpc/Info.json")
        << nlohmann::json{{"CFBundleIdentifier", "com.example.Evil"}, {"CFBundleExecutable", "../../../bin/sh"}};
    // The helper whose CFBundleIdentifier matches is chosen, and its executable is resolved inside
    // that helper's own .xpc folder.
    EXPECT_EQ(Session::hostExecutable("com.example.Mine", contents / "bin"), contents / "XPCServices/Mine.xpc/Brisola");
    EXPECT_EQ(Session::hostExecutable("com.example.Missing", contents / "bin"), std::nullopt);
    // The identifier matches, but the escaping executable path is refused.
    EXPECT_EQ(Session::hostExecutable("com.example.Evil", contents / "bin"), std::nullopt);
    // Inside an exported application the IDE's own name finds nothing either.
    EXPECT_EQ(Session::hostExecutable(Session::defaultServiceName, contents / "bin"), std::nullopt);
}
