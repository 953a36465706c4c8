/*
 * Defines the result and report records of diagnostic self-tests and the reporter that fills them.
 * Each result holds one named outcome, a clamped duration and an optional shortened message. A
 * report gathers results with the SDK version and start and finish times. The wireFields tuples
 * give the keys each record is encoded under.
 */
#pragma once
// A small reporter for diagnostic self-tests: runs named bodies, times them and hands out a
// report as JSON or a Markdown summary.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Capabilities/ORVOSWire.hpp"
#include "ORVOSExport.hpp"

enum class ORVOSDiagnosticTestOutcome { passed, failed, skipped };

// Gives each outcome the wire text it is encoded as and decoded from.
template <> struct ORVOSWire::TextCases<ORVOSDiagnosticTestOutcome> {
    static constexpr std::pair<ORVOSDiagnosticTestOutcome, std::string_view> cases[] = {
        {ORVOSDiagnosticTestOutcome::passed, "passed"},
        {ORVOSDiagnosticTestOutcome::failed, "failed"},
        {ORVOSDiagnosticTestOutcome::skipped, "skipped"},
    };
};

struct ORVOS_API ORVOSDiagnosticTestCaseResult {
    static constexpr std::size_t maximumMessageCharacters = 1024;

    std::string name;
    ORVOSDiagnosticTestOutcome outcome = ORVOSDiagnosticTestOutcome::passed;
    double durationMilliseconds = 0;
    std::optional<std::string> message;

    ORVOSDiagnosticTestCaseResult() = default;
    // Cuts the message to 1024 characters; a negative or NaN duration becomes 0.
    ORVOSDiagnosticTestCaseResult(std::string name, ORVOSDiagnosticTestOutcome outcome, double durationMilliseconds,
                                  std::optional<std::string> message = std::nullopt);

    // The name serves as the identity; the reporter keeps one result per canonically equal name.
    const std::string& id() const { return name; }
    bool operator==(const ORVOSDiagnosticTestCaseResult&) const = default;
    // These keys are the wire format, so renaming one changes what readers of a stored report see.
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("name", &ORVOSDiagnosticTestCaseResult::name),
                   ORVOSWire::field("outcome", &ORVOSDiagnosticTestCaseResult::outcome),
                   ORVOSWire::field("durationMilliseconds", &ORVOSDiagnosticTestCaseResult::durationMilliseconds),
                   ORVOSWire::field("message", &ORVOSDiagnosticTestCaseResult::message)};
};

struct ORVOS_API ORVOSDiagnosticTestReport {
    std::string sdkVersion;
    ORVOSTimePoint startedAt;
    ORVOSTimePoint finishedAt;
    std::vector<ORVOSDiagnosticTestCaseResult> results;

    std::size_t passed() const;
    std::size_t failed() const;
    std::size_t skipped() const;
    // Depends on failures alone, so an empty report or one with only skips counts as successful.
    bool isSuccessful() const { return failed() == 0; }
    std::string markdownSummary() const;

    bool operator==(const ORVOSDiagnosticTestReport&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("sdkVersion", &ORVOSDiagnosticTestReport::sdkVersion),
                   ORVOSWire::field("startedAt", &ORVOSDiagnosticTestReport::startedAt),
                   ORVOSWire::field("finishedAt", &ORVOSDiagnosticTestReport::finishedAt),
                   ORVOSWire::field("results", &ORVOSDiagnosticTestReport::results)};
};

class ORVOS_API ORVOSDiagnosticTestReporter {
public:
    ORVOSDiagnosticTestReporter();

    // True when the body returned; its failure never escapes.
    bool run(const std::string& name, const std::function<void()>& body);
    void record(ORVOSDiagnosticTestCaseResult result);
    void skip(const std::string& name, const std::string& reason);
    ORVOSDiagnosticTestReport report() const;

private:
    // Mutable so the const report() can take the same lock that record takes.
    mutable std::mutex lock_;
    ORVOSTimePoint startedAt_;
    // Kept in record order; only report() returns them sorted.
    std::vector<ORVOSDiagnosticTestCaseResult> results_;
};
