// The application's side of the link against a host that misbehaves: each problem fails the one
// record or call with a clear error, never hangs and never affects the other libraries.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "../NativeFixtures/InstalledPackageFixture.hpp"
#include "Packages/BasicSwiftLibraryInstalledStore.hpp"
#include "Packages/BasicSwiftLibraryRuntimeError.hpp"
#include "Packages/HostLink/BasicSwiftLibraryXPCProvider.hpp"

namespace fs = std::filesystem;
using Value = BasicRuntimeValue;

namespace {

class HostLinkMisbehaviour : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "orv-fake-host-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // Options that start the stand-in in `mode`.
    BasicSwiftLibraryXPCBroker::Options host(const std::string& mode)
    {
        fs::create_directories(root / mode);
        std::error_code ignored;
        fs::create_symlink(ORV_FAKE_BRISOLA_PATH, root / mode / "Brisola", ignored);
        BasicSwiftLibraryXPCBroker::Options options;
        options.executable = root / mode / "Brisola";
        options.allowBubblewrap = false;
        options.helloTimeout = std::chrono::seconds(2);
        return options;
    }

    // An installed package; with `artifact` it carries a (fake) compiled library.
    BasicSwiftLibraryInstalledRecord add(const std::string& namespaceName, bool artifact = true)
    {
        const fs::path package = InstalledPackageFixture::write(
            root / "store", InstalledPackageFixture::manifest(namespaceName, namespaceName),
            "lib" + namespaceName + ".so");
        if (artifact) std::ofstream(package / "Artifacts" / ("lib" + namespaceName + ".so")) << "compiled";
        return {namespaceName, namespaceName, namespaceName, "1.0.0", package, true};
    }

    static std::string sent(BasicLibraryRuntimeProvider& provider)
    {
        return provider.invoke("Sent", {})->stringValue();
    }

    static std::string errorOf(const std::function<void()>& body)
    {
        try {
            body();
        } catch (const std::exception& error) {
            return error.what();
        }
        return "(no error)";
    }

    fs::path root;
};

} // namespace

TEST_F(HostLinkMisbehaviour, LinkedRepliesDecideWhetherThePackageIsSent)
{
    const auto result =
        BasicSwiftLibraryXPCBroker::loadEnabledProviders({add("NoNamespace"), add("LinkFails"), add("Plain"),
                                                          add("Mismatch"), add("CaseOnly", false), add("Bare", false)},
                                                         nullptr, host("scripted"));
    ASSERT_EQ(result.providers.size(), 3u);
    // Linked true without a namespace: the package is sent.
    EXPECT_EQ(result.providers[0]->namespaceName(), "NoNamespace");
    EXPECT_EQ(sent(*result.providers[0]), "loadLinkedPackage,loadPackage,invoke");
    EXPECT_EQ(sent(*result.providers[1]), "loadLinkedPackage,loadPackage,invoke");
    // A linked package loads without its compiled library; the namespace keeps Brisola's case.
    EXPECT_EQ(result.providers[2]->namespaceName(), "CASEONLY");
    EXPECT_EQ(sent(*result.providers[2]), "loadLinkedPackage,invoke");
    EXPECT_EQ(result.failures,
              (std::vector<std::string>{
                  "LinkFails: The isolated native-library host rejected the request: linked failure",
                  "Mismatch: The library declared namespace 'Other', but its manifest expects 'Mismatch'.",
                  std::string("Bare: ") + BasicSwiftLibraryRuntimeError::missingBuildMetadata().what()}));

    auto& provider = *result.providers[1];
    EXPECT_EQ(
        errorOf([&] { provider.invoke("HandledWithoutValue", {}); }),
        "The native library returned an invalid response: The isolated host returned no value for a handled method.");
    EXPECT_EQ(provider.value("Anything"), std::nullopt); // handled without bytes: no value, no error
    EXPECT_EQ(provider.invoke("Unknown", {}), std::nullopt);
    // Arguments past the limit fail before anything is sent.
    EXPECT_EQ(errorOf([&] { provider.invoke("Sent", {Value::string(std::string(8388608, 'x'))}); }),
              "The extension request exceeded the IPC payload limit.");
    EXPECT_EQ(sent(provider), "loadLinkedPackage,loadPackage,invoke,invoke,getProperty,invoke,invoke");
}

TEST_F(HostLinkMisbehaviour, BrokenHostsFailTheirRecordOrCall)
{
    const std::string wrongInterface = "Plain: The isolated native-library host is unavailable: The XPC service does "
                                       "not expose the expected interface.";
    for (const char* mode : {"silent", "wronghello"}) {
        const auto started = std::chrono::steady_clock::now();
        const auto result = BasicSwiftLibraryXPCBroker::loadEnabledProviders({add("Plain")}, nullptr, host(mode));
        EXPECT_TRUE(result.providers.empty());
        EXPECT_EQ(result.failures, std::vector<std::string>{wrongInterface}) << mode;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    }
    for (const char* mode : {"garbage", "oversized"}) {
        const auto result = BasicSwiftLibraryXPCBroker::loadEnabledProviders({add("Plain")}, nullptr, host(mode));
        EXPECT_EQ(result.failures,
                  std::vector<std::string>{"Plain: The isolated native-library host is unavailable: The "
                                           "connection to the service was interrupted."})
            << mode;
    }
    // A reply to an id nobody asked is dropped; the real reply still arrives.
    auto result = BasicSwiftLibraryXPCBroker::loadEnabledProviders({add("Plain")}, nullptr, host("unknownid"));
    ASSERT_EQ(result.providers.size(), 1u);
    EXPECT_EQ(sent(*result.providers[0]), "loadLinkedPackage,loadPackage,invoke");
    // A flood of capability requests is refused without a handler and the calls still answer.
    result = BasicSwiftLibraryXPCBroker::loadEnabledProviders({add("Plain")}, nullptr, host("flood"));
    ASSERT_EQ(result.providers.size(), 1u);
    EXPECT_EQ(sent(*result.providers[0]), "loadLinkedPackage,loadPackage,invoke");
}
