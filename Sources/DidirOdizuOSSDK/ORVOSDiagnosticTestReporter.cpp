/*
 * Runs named test bodies, times them and collects one result per name for a report. run times a
 * body and turns a thrown error into a failed result. skip stores a result with no duration. Both
 * pass through record, which replaces an earlier result whose name is canonically equal. report
 * copies the results under the same lock, adds the start and finish times and sorts by the NFC
 * form of each name, and markdownSummary renders such a report.
 */
#include "ORVOSDiagnosticTestReporter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Foundation/BasicUnicode.hpp"
#include "ORVOSCapabilityCatalog.hpp"
#include "ORVOSRuntimeMetrics.hpp"

namespace {

double elapsedMilliseconds(ORVOSTimePoint start)
{
    // The difference in seconds is scaled to milliseconds, e.g. start 10.0025 s and now 10.0100 s
    // give 7.5 ms; a clock that went backwards gives 0.
    const double duration = (ORVOSTimePoint::now().secondsSinceReferenceDate - start.secondsSinceReferenceDate) * 1000;
    return duration >= 0 ? duration : 0;
}

std::size_t countOf(const std::vector<ORVOSDiagnosticTestCaseResult>& results, ORVOSDiagnosticTestOutcome outcome)
{
    return static_cast<std::size_t>(std::count_if(results.begin(), results.end(),
                                                  [outcome](const auto& result) { return result.outcome == outcome; }));
}

} // namespace

ORVOSDiagnosticTestCaseResult::ORVOSDiagnosticTestCaseResult(std::string name_, ORVOSDiagnosticTestOutcome outcome_,
                                                             double durationMilliseconds_,
                                                             std::optional<std::string> message_)
    : name(std::move(name_)), outcome(outcome_),
      durationMilliseconds(durationMilliseconds_ >= 0 ? durationMilliseconds_ : 0)
{
    if (message_) message = ORVOSCharacterPrefix(*message_, maximumMessageCharacters);
}

// Each count scans all results, so the three counts are always consistent with the list.
std::size_t ORVOSDiagnosticTestReport::passed() const { return countOf(results, ORVOSDiagnosticTestOutcome::passed); }

std::size_t ORVOSDiagnosticTestReport::failed() const { return countOf(results, ORVOSDiagnosticTestOutcome::failed); }

std::size_t ORVOSDiagnosticTestReport::skipped() const { return countOf(results, ORVOSDiagnosticTestOutcome::skipped); }

std::string ORVOSDiagnosticTestReport::markdownSummary() const
{
    std::string text = "# Didir Odizu OS SDK Diagnostic Report\n\n";
    text += "- SDK: `" + sdkVersion + "`\n";
    text += "- Passed: " + std::to_string(passed()) + "\n";
    text += "- Failed: " + std::to_string(failed()) + "\n";
    text += "- Skipped: " + std::to_string(skipped()) + "\n";
    text += "\n";
    for (const auto& result : results) {
        // Any outcome that is neither passed nor failed is labelled SKIP.
        const char* label = result.outcome == ORVOSDiagnosticTestOutcome::passed ? "PASS"
            : result.outcome == ORVOSDiagnosticTestOutcome::failed               ? "FAIL"
                                                                                 : "SKIP";
        char duration[64];
        // One decimal place, e.g. 12.345 ms prints as "12.3".
        std::snprintf(duration, sizeof duration, "%.1f", result.durationMilliseconds); // "C" locale in every host
        text += std::string("- **") + label + "** " + result.name + " (" + duration + " ms)\n";
        // A skip with an empty reason still keeps a message, but no sub-line is written for it.
        if (result.message && !result.message->empty()) text += "  - " + *result.message + "\n";
    }
    return text;
}

// The construction time becomes the report's startedAt.
ORVOSDiagnosticTestReporter::ORVOSDiagnosticTestReporter() : startedAt_(ORVOSTimePoint::now()) { }

bool ORVOSDiagnosticTestReporter::run(const std::string& name, const std::function<void()>& body)
{
    // The body runs outside the lock, so several bodies may run at once on different threads.
    const ORVOSTimePoint start = ORVOSTimePoint::now();
    try {
        body();
    } catch (const std::exception& error) {
        // The message is what() of the caught exception, which the result constructor cuts to its
        // maximum length.
        record({name, ORVOSDiagnosticTestOutcome::failed, elapsedMilliseconds(start), std::string(error.what())});
        return false;
    } catch (...) {
        record({name, ORVOSDiagnosticTestOutcome::failed, elapsedMilliseconds(start),
                std::string("The test failed with an error that has no description.")});
        return false;
    }
    record({name, ORVOSDiagnosticTestOutcome::passed, elapsedMilliseconds(start)});
    return true;
}

void ORVOSDiagnosticTestReporter::record(ORVOSDiagnosticTestCaseResult result)
{
    std::lock_guard guard(lock_);
    // Names are compared canonically, so running the same test twice keeps only the latest result,
    // in the first run's position.
    const auto existing = std::find_if(results_.begin(), results_.end(), [&](const auto& entry) {
        return BasicUnicode::canonicallyEqual(entry.name, result.name);
    });
    if (existing != results_.end())
        *existing = std::move(result);
    else
        results_.push_back(std::move(result));
}

void ORVOSDiagnosticTestReporter::skip(const std::string& name, const std::string& reason)
{
    // Skips carry no timing, so their duration is always 0.
    record({name, ORVOSDiagnosticTestOutcome::skipped, 0, reason});
}

ORVOSDiagnosticTestReport ORVOSDiagnosticTestReporter::report() const
{
    std::lock_guard guard(lock_);
    ORVOSDiagnosticTestReport report;
    report.sdkVersion = ORVOSCapabilityCatalog::version;
    report.startedAt = startedAt_;
    report.finishedAt = ORVOSTimePoint::now();
    // The copy is sorted, not results_, so later record calls keep appending in arrival order.
    report.results = results_;
    // Stable sort keeps record order for names whose NFC forms compare equal.
    std::stable_sort(report.results.begin(), report.results.end(), [](const auto& left, const auto& right) {
        return BasicUnicode::nfc(left.name) < BasicUnicode::nfc(right.name);
    });
    return report;
}
