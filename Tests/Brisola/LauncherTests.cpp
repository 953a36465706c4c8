/*
 * Launches Brisola through BasicHostLauncher and checks what the launched process reports. helloOf
 * waits up to 30 seconds for the process's link to become readable, then reads one frame. It gives
 * nullopt on a time-out or a frame error, so tests can assert that no hello arrived instead of
 * blocking or catching. One test runs with and without bubblewrap, checking the folder, the
 * confinement layers and that the folder is removed. The other checks that a refusing host's line
 * is handed on and that a missing executable throws.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>

#include "Packages/HostLink/BasicHostLauncher.hpp"
#include "Packages/HostLink/BasicHostLinkFrame.hpp"

namespace {

std::optional<nlohmann::json> helloOf(BasicHostProcess& process)
{
    pollfd ready{process.link(), POLLIN, 0};
    // poll returns 1 only when the single descriptor is ready. A time-out (0) or an error (-1)
    // gives nullopt, so read is never called on a link that would block.
    if (::poll(&ready, 1, 30000) != 1) return std::nullopt;
    try {
        return BasicHostLinkFrame::read(process.link());
    } catch (const BasicHostLinkError&) {
        return std::nullopt;
    }
}

} // namespace

TEST(HostLauncher, StartsAConfinedBrisolaWithAndWithoutBubblewrap)
{
    for (const bool allowBubblewrap : {false, true}) {
        SCOPED_TRACE(allowBubblewrap ? "bubblewrap allowed" : "without bubblewrap");
        if (allowBubblewrap && !BasicHostLauncher::bubblewrapWorks()) {
            std::printf("bubblewrap does not work here; that case is skipped\n");
            continue;
        }
        // Declared outside the inner block so the path can still be checked after the process
        // object is destroyed at the block's end.
        std::filesystem::path folder;
        {
            auto process = BasicHostLauncher::launch({ORV_BRISOLA_PATH, {}, std::nullopt, allowBubblewrap});
            folder = process->folder();
            EXPECT_EQ(process->wrappedByBubblewrap(), allowBubblewrap);
            EXPECT_TRUE(std::filesystem::is_directory(folder));
            // Masking with perms::all drops the special bits, so this asserts the folder is open
            // to its owner only (0700).
            EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_all);
            const auto hello = helloOf(*process);
            ASSERT_TRUE(hello.has_value()) << process->failureLine();
            EXPECT_TRUE(BasicHostLinkFrame::isHello(*hello, BasicHostLinkFrame::hostInterface));
            const auto layers = hello->value("confinement", std::vector<std::string>{});
            // The hello lists confinement layers: seccomp must be present in both cases, and
            // bubblewrap must be present exactly when it was allowed.
            EXPECT_NE(std::find(layers.begin(), layers.end(), "seccomp"), layers.end()) << hello->dump();
            EXPECT_EQ(std::find(layers.begin(), layers.end(), "bubblewrap") != layers.end(), allowBubblewrap)
                << hello->dump();
        }
        EXPECT_FALSE(std::filesystem::exists(folder)); // removed after the process was reaped
    }
}

TEST(HostLauncher, ReportsTheRefusalLine)
{
    // A host that refuses to start writes one line and exits; the launcher hands that line on.
    std::string pattern = (std::filesystem::temp_directory_path() / "orv-refusing-host-XXXXXX").string();
    const std::filesystem::path folder = ::mkdtemp(pattern.data());
    const auto script = folder / "Brisola";
    // The script prints its refusal to stderr and exits 1 without sending a hello, so helloOf
    // returns nullopt and failureLine holds that line.
    std::ofstream(script)
        << "#!/bin/sh\necho 'Brisola refused to start: neither Landlock nor bubblewrap is available.' >&2\nexit 1\n";
    // owner_all includes the execute bit; without it the launcher could not run the script.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    {
        auto process = BasicHostLauncher::launch({script, {}, std::nullopt, false});
        EXPECT_FALSE(helloOf(*process).has_value());
        EXPECT_EQ(process->failureLine(), "Brisola refused to start: neither Landlock nor bubblewrap is available.");
    }
    std::filesystem::remove_all(folder);
    // A path that cannot exist makes launch throw runtime_error instead of returning a process.
    EXPECT_THROW(BasicHostLauncher::launch({"/nonexistent/Brisola", {}, std::nullopt, false}), std::runtime_error);
}
