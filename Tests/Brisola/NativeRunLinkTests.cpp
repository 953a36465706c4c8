// The application's side of the link, against the real Brisola: installed records in a store
// folder become providers, each in its own process.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "../NativeFixtures/InstalledPackageFixture.hpp"
#include "Packages/BasicSwiftLibraryInstalledStore.hpp"
#include "Packages/BasicSwiftLibraryRuntimeError.hpp"
#include "Packages/HostLink/BasicSwiftLibraryXPCProvider.hpp"

namespace fs = std::filesystem;
using Value = BasicRuntimeValue;

namespace {

// Stops a process and waits until it is stopped: kill() returns before a process running on
// another core has actually stopped, and until then it may still answer.
void stopProcess(pid_t pid)
{
    // SIGSTOP cannot be caught or ignored, so a zero return means the signal was sent; the loop
    // below waits until it takes effect.
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The state field follows the command name in parentheses, and that name may itself
        // contain ')' or spaces. So the last ')' is found and the state is read two characters
        // later, past the space; 'T' means stopped.
        const auto end = line.rfind(')');
        if (end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'T') return;
        // The stat file is reopened on each pass because each read is a fresh snapshot; polling
        // continues every millisecond until the 10-second deadline.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A fatal failure in a helper returns only from the helper, so the calling test continues
    // after it.
    FAIL() << "the process did not stop";
}

// Gives each test its own temporary store root, removed in TearDown, and broker options that point
// at the built Brisola.
class NativeRunLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "orv-native-link-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, which is why the pattern is a mutable string
        // passed through data().
        root = ::mkdtemp(pattern.data());
        options.executable = ORV_BRISOLA_PATH;
        options.allowBubblewrap = false; // the process id is Brisola's own
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(root, ignored);
    }

    // A host-linked install: manifest and metadata, no compiled library.
    BasicSwiftLibraryInstalledRecord addLinked(const std::string& name, const std::string& namespaceName)
    {
        // Writes a package under root whose manifest names the given namespace and the system.info
        // capability, and returns its folder.
        const fs::path package = InstalledPackageFixture::write(
            root, InstalledPackageFixture::manifest(name, namespaceName, {"system.info"}));
        return {name, name, namespaceName, "1.0.0", package, true};
    }

    fs::path root;
    BasicSwiftLibraryXPCBroker::Options options;
};

// Turns a missing result into "(none)" so a failure message still shows what came back.
std::string numberText(const std::optional<Value>& value) { return value ? value->stringValue() : "(none)"; }

} // namespace

TEST_F(NativeRunLink, LinkedPackagesLoadWithoutTheirArtifactAndFailuresNameTheirRecord)
{
    const auto first = addLinked("MathHelpers", "MathHelpers");
    const auto second = addLinked("Unknown", "Unknown"); // no linked extension and no compiled library
    const auto third = addLinked("SwiftMath", "SwiftMath");
    // A failing record does not stop the others. The result holds the providers that loaded, in
    // record order, and one failure line for each record that did not, prefixed with the record's
    // name.
    const auto result = BasicSwiftLibraryXPCBroker::loadEnabledProviders({first, second, third}, nullptr, options);
    ASSERT_EQ(result.providers.size(), 2u);
    EXPECT_EQ(result.failures,
              std::vector<std::string>{std::string("Unknown: ") +
                                       BasicSwiftLibraryRuntimeError::missingBuildMetadata().what()});
    EXPECT_EQ(result.providers[0]->namespaceName(), "MathHelpers");
    EXPECT_EQ(numberText(result.providers[0]->invoke("Add", {Value::number(12), Value::number(3)})), "15");
    // A member the extension lacks comes back through the link as nullopt, not as an error.
    EXPECT_EQ(result.providers[0]->invoke("NoSuchMember", {}), std::nullopt);
    // Each record has its own process.
    const auto* a = dynamic_cast<BasicSwiftLibraryXPCProvider*>(result.providers[0].get());
    const auto* b = dynamic_cast<BasicSwiftLibraryXPCProvider*>(result.providers[1].get());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->session()->hostProcessID(), b->session()->hostProcessID());
}

TEST_F(NativeRunLink, ABrisolaThatStopsAnsweringTimesOutIsReapedAndFailsLaterCallsAtOnce)
{
    auto result =
        BasicSwiftLibraryXPCBroker::loadEnabledProviders({addLinked("MathHelpers", "MathHelpers")}, nullptr, options);
    ASSERT_EQ(result.providers.size(), 1u) << (result.failures.empty() ? "" : result.failures[0]);
    auto& provider = *result.providers[0];
    const auto& session = dynamic_cast<BasicSwiftLibraryXPCProvider&>(provider).session();
    // A short time-out makes the call to the stopped host fail within 300 ms instead of waiting.
    session->setRequestTimeout(std::chrono::milliseconds(300));
    const pid_t pid = session->hostProcessID();
    // The process is stopped rather than killed, so it stays alive with its link open; only the
    // time-out can end the call.
    stopProcess(pid);
    try {
        provider.invoke("Add", {Value::number(1), Value::number(2)});
        ADD_FAILURE() << "no time-out";
    } catch (const BasicSwiftLibraryRuntimeError& error) {
        EXPECT_EQ(error.errorCase(), BasicSwiftLibraryRuntimeError::Case::brokerTimeout);
    }
    // Reaped: the process id no longer names a child of ours.
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
    // With a long wait allowed, a prompt failure shows that the dead session is not asked again.
    session->setRequestTimeout(std::chrono::seconds(20));
    const auto started = std::chrono::steady_clock::now();
    try {
        provider.invoke("Add", {Value::number(1), Value::number(2)});
        ADD_FAILURE() << "a call after the time-out succeeded";
    } catch (const BasicSwiftLibraryRuntimeError& error) {
        EXPECT_EQ(error.errorCase(), BasicSwiftLibraryRuntimeError::Case::brokerUnavailable);
    }
    // Five seconds is far below the 20-second time-out, so this proves the call failed without
    // waiting on the link.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // Property reads on the dead session return nullopt instead of throwing.
    EXPECT_EQ(provider.value("Anything"), std::nullopt);
}

TEST_F(NativeRunLink, KillingBrisolaGivesTheUnavailableError)
{
    auto result =
        BasicSwiftLibraryXPCBroker::loadEnabledProviders({addLinked("MathHelpers", "MathHelpers")}, nullptr, options);
    ASSERT_EQ(result.providers.size(), 1u);
    auto& provider = *result.providers[0];
    const pid_t pid = dynamic_cast<BasicSwiftLibraryXPCProvider&>(provider).session()->hostProcessID();
    ::kill(pid, SIGKILL);
    try {
        provider.invoke("Add", {Value::number(1), Value::number(2)});
        ADD_FAILURE() << "a call to a killed host succeeded";
    } catch (const BasicSwiftLibraryRuntimeError& error) {
        EXPECT_EQ(error.errorCase(), BasicSwiftLibraryRuntimeError::Case::brokerUnavailable);
        // The message is a fixed prefix followed by the underlying cause, whose wording is not
        // checked.
        EXPECT_TRUE(std::string(error.what()).starts_with("The isolated native-library host is unavailable: "))
            << error.what();
    }
}

TEST_F(NativeRunLink, AnExecutableThatIsNotBrisolaIsUnavailable)
{
    // /bin/true exits without sending a hello, so the session never sees the interface it expects
    // and no provider loads.
    options.executable = "/bin/true";
    const auto result =
        BasicSwiftLibraryXPCBroker::loadEnabledProviders({addLinked("MathHelpers", "MathHelpers")}, nullptr, options);
    EXPECT_TRUE(result.providers.empty());
    EXPECT_EQ(result.failures,
              std::vector<std::string>{"MathHelpers: The isolated native-library host is unavailable: The XPC "
                                       "service does not expose the expected interface."});
}
