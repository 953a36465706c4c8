/*
 * Parses and compares versions and reports the host's system and bundle versions. components cuts
 * off a '+build' suffix and then a '-pre-release' suffix, and reads two or three dot-separated
 * decimal parts; isAtLeast and systemVersionFromRelease both build on it. bundleVersions takes its
 * values from a replaceable source kept under a mutex, and falls back to the compiled-in values
 * when none is set.
 */
#include "ORVOSVersion.hpp"

#include <charconv>
#include <mutex>

#include "Foundation/BasicOrvantaVersion.hpp"
#include "Foundation/BasicSystemInformation.hpp"

namespace {

// Cuts `text` at the first `separator`, drops empty pieces and keeps the first that remains.
std::optional<std::string_view> firstPiece(std::string_view text, char separator)
{
    const std::size_t at = text.find(separator);
    if (at == std::string_view::npos) return text.empty() ? std::nullopt : std::optional(text);
    const std::string_view head = text.substr(0, at);
    const std::string_view tail = text.substr(at + 1);
    // An empty head falls back to the tail, so "+5" gives "5", while "+" alone gives nothing.
    if (!head.empty()) return head;
    if (!tail.empty()) return tail;
    return std::nullopt;
}

std::mutex sourceLock;
std::function<ORVOSBundleVersions()> bundleSource;

} // namespace

std::optional<std::vector<std::int64_t>> ORVOSVersion::components(std::string_view version)
{
    const auto withoutBuild = firstPiece(version, '+');
    if (!withoutBuild) return std::nullopt;
    // Example: "1.2.3-rc+7" becomes "1.2.3-rc" after the '+' cut and then "1.2.3" after the '-'
    // cut.
    const auto core = firstPiece(*withoutBuild, '-');
    if (!core) return std::nullopt;
    std::vector<std::int64_t> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = core->find('.', start);
        const std::string_view piece =
            core->substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // An empty piece rejects "1..2", ".1" and "1.2." alike.
        if (piece.empty()) return std::nullopt;
        // Only digits pass, since from_chars would also take a leading minus sign.
        for (const char character : piece)
            if (character < '0' || character > '9') return std::nullopt;
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // An error here means the digits exceed int64_t, as with a twenty-digit part.
        if (error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
        parts.push_back(value);
        // Checked after the push, so a fourth part fails the whole text.
        if (parts.size() > 3) return std::nullopt;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // A single part such as "6" does not count as a version.
    if (parts.size() < 2) return std::nullopt;
    return parts;
}

bool ORVOSVersion::isAtLeast(std::string_view version, std::string_view minimum)
{
    const auto have = components(version);
    const auto need = components(minimum);
    if (!have || !need) return false;
    // Missing parts count as 0, so "6.1" is at least "6.1.0". For "6.2" against "6.1.5", the
    // second part decides: 2 > 1 gives true.
    const std::size_t length = std::max(have->size(), need->size());
    for (std::size_t index = 0; index < length; ++index) {
        const std::int64_t left = index < have->size() ? (*have)[index] : 0;
        const std::int64_t right = index < need->size() ? (*need)[index] : 0;
        if (left != right) return left > right;
    }
    return true;
}

bool ORVOSVersion::mayRequirePermission(std::string_view capability, std::string_view operation)
{
    if (capability == "audio.media") return operation == "record-to-file";
    if (capability == "devices.camera") return operation == "capture-still";
    if (capability == "files.bookmarks") return operation == "select";
    if (capability == "network.websocket") return operation == "connect" || operation == "send";
    // These four capabilities may need permission for any operation; every other capability
    // returns false.
    return capability == "devices.bluetooth" || capability == "clipboard.text" || capability == "files.user-selected" ||
        capability == "network.https";
}

std::string ORVOSVersion::systemVersionFromRelease(std::string_view release)
{
    // Keep the leading run of digits and dots, then read it by the version rule.
    std::size_t end = 0;
    while (end < release.size() && ((release[end] >= '0' && release[end] <= '9') || release[end] == '.')) ++end;
    std::string_view numeric = release.substr(0, end);
    while (!numeric.empty() && numeric.back() == '.') numeric.remove_suffix(1);
    const auto parts = components(numeric);
    if (!parts) return "0.0.0";
    return std::to_string((*parts)[0]) + "." + std::to_string((*parts)[1]) + "." +
        std::to_string(parts->size() > 2 ? (*parts)[2] : 0);
}

std::string ORVOSVersion::currentMacOSVersion()
{
    return systemVersionFromRelease(BasicSystemInformation::operatingSystemVersion());
}

ORVOSBundleVersions ORVOSVersion::bundleVersions()
{
    {
        std::lock_guard guard(sourceLock);
        // The source runs while sourceLock is held, so it must not call bundleVersions or
        // setBundleVersionsSource.
        if (bundleSource) return bundleSource();
    }
    const auto values = BasicOrvantaVersion::Values::compiledIn();
    return {values.shortVersionString, values.bundleVersion};
}

void ORVOSVersion::setBundleVersionsSource(std::function<ORVOSBundleVersions()> source)
{
    std::lock_guard guard(sourceLock);
    bundleSource = std::move(source);
}
