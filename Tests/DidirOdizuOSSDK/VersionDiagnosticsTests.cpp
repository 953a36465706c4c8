/*
 * Covers version parsing and comparison, cutting kernel releases to three parts, SDK compatibility
 * reports, the diagnostic test reporter with its Markdown summary, and host diagnostic snapshots,
 * including their round trip through ORVOSWire. BundleVersionsOverride swaps the source of the
 * host bundle's versions for one scope and resets it on exit. The host snapshot test runs in a
 * child process through a death test, because it expects the process-wide metrics to start at zero
 * and other tests add to them.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "ORVOSCapabilityCatalog.hpp"
#include "ORVOSDiagnosticTestReporter.hpp"
#include "ORVOSDiagnostics.hpp"
#include "ORVOSSDKCompatibilityReport.hpp"
#include "ORVOSVersion.hpp"
#include "RecordingHandler.hpp"

namespace {

// Replaces the host bundle's versions for one test.
struct BundleVersionsOverride {
    // Installs a source that returns a copy of the given versions. The destructor installs an
    // empty function rather than the previous source, so overrides must not overlap.
    explicit BundleVersionsOverride(ORVOSBundleVersions versions)
    {
        ORVOSVersion::setBundleVersionsSource([versions] { return versions; });
    }
    ~BundleVersionsOverride() { ORVOSVersion::setBundleVersionsSource({}); }
};

} // namespace

TEST(Versions, ParsingAndComparison)
{
    using Parts = std::vector<std::int64_t>;
    // components takes two or three dot-separated decimal parts, drops any suffix after '-' or
    // '+', and reads leading zeros as ordinary digits.
    EXPECT_EQ(ORVOSVersion::components("13.0.0"), (Parts{13, 0, 0}));
    EXPECT_EQ(ORVOSVersion::components("14.5"), (Parts{14, 5}));
    EXPECT_EQ(ORVOSVersion::components("1.0.0-beta+exp.7"), (Parts{1, 0, 0}));
    EXPECT_EQ(ORVOSVersion::components("007.01"), (Parts{7, 1}));
    // Rejected: a single part, four parts, an empty part, a letter prefix, a trailing space, an
    // empty string, a lone suffix marker and a part too large for 64 bits.
    for (const char* bad : {"1", "1.2.3.4", "1..2", "v1.2", "1.2 ", "", "+", "-", "1.99999999999999999999"})
        EXPECT_FALSE(ORVOSVersion::components(bad).has_value()) << bad;

    // Missing parts count as zero and suffixes are ignored, so 13.0 equals 13.0.0 and 1.2.3-rc1
    // meets 1.2.3. An unparsable required version such as "6" is never met.
    EXPECT_TRUE(ORVOSVersion::isAtLeast("13.0", "13.0.0"));
    EXPECT_TRUE(ORVOSVersion::isAtLeast("13.0.0", "13.0"));
    EXPECT_FALSE(ORVOSVersion::isAtLeast("13.0.0", "13.0.1"));
    EXPECT_TRUE(ORVOSVersion::isAtLeast("1.2.3-rc1", "1.2.3"));
    EXPECT_FALSE(ORVOSVersion::isAtLeast("6.1.0", "6"));
}

TEST(Versions, KernelReleaseIsCutToMajorMinorPatch)
{
    // Keeps the leading numeric parts before any '-' or '+' suffix. A two-part release is padded
    // with ".0", and "0.0.0" is returned when nothing parses.
    EXPECT_EQ(ORVOSVersion::systemVersionFromRelease("6.1.0-18-amd64"), "6.1.0");
    EXPECT_EQ(ORVOSVersion::systemVersionFromRelease("6.18.0"), "6.18.0");
    EXPECT_EQ(ORVOSVersion::systemVersionFromRelease("5.15"), "5.15.0");
    EXPECT_EQ(ORVOSVersion::systemVersionFromRelease("6.8.0+rpt-rpi"), "6.8.0");
    EXPECT_EQ(ORVOSVersion::systemVersionFromRelease("garbage"), "0.0.0");
    // Whatever the running system is, the value returned must parse into exactly three parts.
    const auto current = ORVOSVersion::currentMacOSVersion();
    ASSERT_TRUE(ORVOSVersion::components(current).has_value()) << current;
    EXPECT_EQ(ORVOSVersion::components(current)->size(), 3u);
}

TEST(Compatibility, Reports)
{
    // The arguments are the required SDK, Orvanta and system versions, then the host's Orvanta and
    // system versions. The SDK version in the report is the library's own, 1.0.0.
    auto report =
        ORVOSSDKCompatibilityReport::evaluate("1.0.0", "0.8.0", "6.1.0", std::string("0.9.1"), std::string("6.18.0"));
    EXPECT_TRUE(report.isCompatible);
    EXPECT_TRUE(report.reasons.empty());
    EXPECT_EQ(report.sdkVersion, "1.0.0");

    report =
        ORVOSSDKCompatibilityReport::evaluate("1.2.0", "1.0.0", "6.1.0", std::string("0.8.0"), std::string("5.10.0"));
    EXPECT_FALSE(report.isCompatible);
    // One reason is given per unmet requirement, in the order SDK, Orvanta, system.
    EXPECT_EQ(report.reasons,
              (std::vector<std::string>{"SDK 1.0.0 is older than the required SDK 1.2.0.",
                                        "Orvanta 0.8.0 is older than the required version 1.0.0.",
                                        "Linux 5.10.0 is older than the required version 6.1.0."}));

    // An empty host Orvanta version is reported as "Unknown", with a reason naming the missing
    // version. The unparsable required SDK "2" counts as not met. No system reason appears,
    // although 5.10.0 is below 6.1.0.
    report = ORVOSSDKCompatibilityReport::evaluate("2", "0.8.0", "6.1.0", std::string(""), std::string("5.10.0"));
    EXPECT_FALSE(report.isCompatible);
    EXPECT_EQ(report.hostOrvantaVersion, "Unknown");
    EXPECT_EQ(report.reasons,
              (std::vector<std::string>{"SDK 1.0.0 is older than the required SDK 2.",
                                        "The Brisola bundle does not report a Orvanta version."}));

    const auto bytes = ORVOSWire::encode(report);
    EXPECT_EQ(ORVOSWire::decode<ORVOSSDKCompatibilityReport>(bytes), report);
}

TEST(Compatibility, DefaultHostVersionComesFromTheBundle)
{
    {
        // The first field supplies the Orvanta version that defaultHostVersion returns.
        BundleVersionsOverride versions({std::string("0.9.1"), std::nullopt});
        EXPECT_EQ(ORVOSSDKCompatibilityReport::defaultHostVersion(), "0.9.1");
    }
    // With both bundle versions absent, the host version is reported as "Unknown" and the report
    // is incompatible even though every other version is met.
    BundleVersionsOverride versions({std::nullopt, std::nullopt});
    const auto report = ORVOSSDKCompatibilityReport::evaluate(
        "1.0.0", "0.8.0", "6.1.0", ORVOSSDKCompatibilityReport::defaultHostVersion(), std::string("6.1.0"));
    EXPECT_EQ(report.hostOrvantaVersion, "Unknown");
    EXPECT_FALSE(report.isCompatible);
}

TEST(DiagnosticReports, OrderReplacementAndLimits)
{
    // Results are listed sorted by name rather than in run order. A thrown exception marks a
    // failure with its what() text as the message.
    ORVOSDiagnosticTestReporter reporter;
    EXPECT_TRUE(reporter.run("b", [] {}));
    EXPECT_FALSE(reporter.run("a", [] { throw std::runtime_error("boom"); }));
    auto report = reporter.report();
    ASSERT_EQ(report.results.size(), 2u);
    EXPECT_EQ(report.results[0].name, "a");
    EXPECT_EQ(report.results[0].outcome, ORVOSDiagnosticTestOutcome::failed);
    EXPECT_EQ(report.results[0].message, "boom");
    EXPECT_EQ(report.results[1].name, "b");
    EXPECT_FALSE(report.results[1].message.has_value());
    EXPECT_EQ(report.failed(), 1u);
    EXPECT_FALSE(report.isSuccessful());

    // Throwing a value that is not an exception still fails. The second run of "x" replaces that
    // result with a pass, so four results remain: a, b, s and x.
    EXPECT_FALSE(reporter.run("x", [] { throw 1; }));
    EXPECT_TRUE(reporter.run("x", [] {}));
    // The skip message is cut to 1024 characters, and a skip records zero duration.
    reporter.skip("s", std::string(2000, 'r'));
    const auto second = reporter.report();
    // report() keeps the same start time across calls.
    EXPECT_EQ(second.startedAt, report.startedAt);
    ASSERT_EQ(second.results.size(), 4u);
    EXPECT_EQ(second.results[2].name, "s");
    EXPECT_EQ(second.results[2].message->size(), 1024u);
    EXPECT_EQ(second.results[2].durationMilliseconds, 0);
    EXPECT_EQ(second.results[3].outcome, ORVOSDiagnosticTestOutcome::passed);

    // The constructor clamps negative and NaN durations to zero, but decoding keeps -5 as written.
    // An unknown outcome name throws ORVOSDecodingError.
    EXPECT_EQ(ORVOSDiagnosticTestCaseResult("n", ORVOSDiagnosticTestOutcome::passed, -5).durationMilliseconds, 0);
    EXPECT_EQ(ORVOSDiagnosticTestCaseResult("n", ORVOSDiagnosticTestOutcome::passed, std::nan("")).durationMilliseconds,
              0);
    const auto decoded = ORVOSWire::decode<ORVOSDiagnosticTestCaseResult>(
        std::string_view(R"({"name":"n","outcome":"skipped","durationMilliseconds":-5,"message":null})"));
    EXPECT_EQ(decoded.durationMilliseconds, -5);
    EXPECT_FALSE(decoded.message.has_value());
    EXPECT_THROW(ORVOSWire::decode<ORVOSDiagnosticTestCaseResult>(
                     std::string_view(R"({"name":"n","outcome":"flaky","durationMilliseconds":1})")),
                 ORVOSDecodingError);
    EXPECT_EQ(ORVOSWire::decode<ORVOSDiagnosticTestReport>(ORVOSWire::encode(second)), second);
}

TEST(DiagnosticReports, MarkdownSummary)
{
    ORVOSDiagnosticTestReport report;
    report.sdkVersion = "1.0.0";
    report.results = {ORVOSDiagnosticTestCaseResult("ping", ORVOSDiagnosticTestOutcome::passed, 12.345)};
    // Durations print with one decimal, so 12.345 becomes 12.3. An empty message adds no line. A
    // non-empty message is indented under its result, with embedded newlines left as they are.
    EXPECT_EQ(report.markdownSummary(),
              "# Didir Odizu OS SDK Diagnostic Report\n\n- SDK: `1.0.0`\n- Passed: 1\n- Failed: 0\n"
              "- Skipped: 0\n\n- **PASS** ping (12.3 ms)\n");
    report.results = {
        ORVOSDiagnosticTestCaseResult("f", ORVOSDiagnosticTestOutcome::failed, 1, std::string("")),
        ORVOSDiagnosticTestCaseResult("s", ORVOSDiagnosticTestOutcome::skipped, 0, std::string("why\nnot"))};
    EXPECT_EQ(report.markdownSummary(),
              "# Didir Odizu OS SDK Diagnostic Report\n\n- SDK: `1.0.0`\n- Passed: 0\n- Failed: 1\n"
              "- Skipped: 1\n\n- **FAIL** f (1.0 ms)\n- **SKIP** s (0.0 ms)\n  - why\nnot\n");
    report.results.clear();
    // With no results, the summary ends right after the counts block.
    EXPECT_TRUE(report.markdownSummary().ends_with("- Skipped: 0\n\n"));
}

// Meant to run only inside the death-test child, where the metrics start at zero, so the first
// snapshot shows no attempts.
void checkFirstSnapshots()
{
    BundleVersionsOverride versions({std::string("1.2.3"), std::nullopt});
    const auto first = ORVOSDiagnostics::hostSnapshot();
    EXPECT_EQ(first.sdkVersion, "1.0.0");
    EXPECT_EQ(first.hostBundleVersion, "1.2.3");
    EXPECT_EQ(first.hostBuildVersion, "Unknown");
    EXPECT_EQ(first.processIdentifier, ::getpid());
    EXPECT_FALSE(first.architecture.empty());
    EXPECT_EQ(first.macOSVersion, ORVOSVersion::currentMacOSVersion());
    EXPECT_EQ(first.operationAttempts, 0);
    EXPECT_FALSE(first.lastOperationAt.has_value());
    const auto bytes = ORVOSWire::encode(first);
    const auto json = nlohmann::json::parse(bytes.begin(), bytes.end());
    // The encoded snapshot is a JSON object with twelve members.
    EXPECT_EQ(json.size(), 12u);
    EXPECT_EQ(ORVOSWire::decode<ORVOSHostDiagnostics>(bytes), first);

    RecordingHandler recorder;
    recorder.reply = "{}";
    recorder.bound([] { ORVOSCapabilityRuntime::request("system.info", "read", {}); });
    const auto second = ORVOSDiagnostics::hostSnapshot();
    EXPECT_EQ(second.operationAttempts, 1);
    EXPECT_EQ(second.operationSuccesses, 1);
    EXPECT_EQ(second.lastOutcome, "succeeded");
    EXPECT_EQ(second.lastCapability, "system.info");
    EXPECT_TRUE(second.lastOperationAt.has_value());
    EXPECT_EQ(ORVOSWire::decode<ORVOSHostDiagnostics>(ORVOSWire::encode(second)), second);
    // An object missing the other required members fails to decode.
    EXPECT_THROW(ORVOSWire::decode<ORVOSHostDiagnostics>(std::string_view(R"({"sdkVersion":"1.0.0"})")),
                 ORVOSDecodingError);
}

// The tally lives as long as the process, so the first snapshot is taken in a fresh one.
TEST(HostDiagnosticsDeathTest, SnapshotBeforeAndAfterTheFirstRequest)
{
    // The threadsafe style re-executes the test binary for the child instead of only forking, so
    // counts left by earlier tests do not carry over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if no expectation failed, and that exit code is the parent's
    // only view of the child's checks.
    EXPECT_EXIT(
        {
            checkFirstSnapshots();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
