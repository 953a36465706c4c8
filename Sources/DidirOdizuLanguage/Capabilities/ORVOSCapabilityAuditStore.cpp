/*
 * Appends capability audit entries by rewriting the whole log. Each append serialises the entry,
 * reads the existing file, splits it into non-empty lines, keeps only the newest maximumLines
 * minus one, adds the new line and writes everything back. One process-wide mutex covers that
 * read-modify-write, so concurrent appends in this process cannot drop each other's lines.
 * Failures go to stderr instead of being thrown.
 */
#include "ORVOSCapabilityAuditStore.hpp"

#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "Capabilities/ORVOSPrivateFile.hpp"
#include "Foundation/BasicUUID.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Foundation/BasicUserDirectories.hpp"

namespace {

// Every append shares this single lock.
std::mutex& auditLock()
{
    static std::mutex lock;
    return lock;
}

// Splits at LF, VT, FF, CR, CR LF, NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR; empty lines go.
std::vector<std::string_view> nonEmptyLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // cut keeps the text before end only when it is non-empty, so consecutive breaks leave no
    // empty lines, and it moves start past the break.
    auto cut = [&](std::size_t end, std::size_t breakLength) {
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + breakLength;
    };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t breakLength = 0;
        if (c == '\n' || c == '\v' || c == '\f' || c == '\r')
            breakLength = (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85)
            breakLength = 2;
        else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                 (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9))
            breakLength = 3;
        if (breakLength == 0) {
            ++i;
            continue;
        }
        cut(i, breakLength);
        // Scanning resumes just past the break.
        i = start;
    }
    // This final cut keeps a last line that has no break after it; a trailing break leaves nothing
    // to keep.
    cut(text.size(), 0);
    return lines;
}

void logFailure(const std::exception& error)
{
    std::fprintf(stderr, "ORV OS capability audit log could not be written: %s\n", error.what());
}

} // namespace

std::string ORVOSCapabilityAuditEntry::jsonLine() const
{
    nlohmann::ordered_json object;
    object["id"] = id;
    object["timestamp"] = timestamp.secondsSinceReferenceDate;
    object["requestID"] = requestID;
    object["namespace"] = namespaceName;
    object["capability"] = capability;
    object["operation"] = operation;
    object["outcome"] = outcome;
    return object.dump();
}

std::filesystem::path ORVOSCapabilityAuditStore::fileURL()
{
    return BasicUserDirectories::homeDirectory() / ".local" / "share" / "Orvanta" / "Logs" / "CapabilityAudit.jsonl";
}

void ORVOSCapabilityAuditStore::append(std::string_view requestID, std::string_view namespaceName,
                                       std::string_view capability, std::string_view operation,
                                       std::string_view outcome)
{
    const ORVOSCapabilityAuditEntry entry{BasicUUID::randomText(),    ORVOSTimePoint::now(),   std::string(requestID),
                                          std::string(namespaceName), std::string(capability), std::string(operation),
                                          std::string(outcome)};
    std::string line;
    try {
        // When jsonLine throws on invalid UTF-8, the entry is dropped before the file is touched.
        line = entry.jsonLine();
    } catch (const std::exception&) {
        return; // a text that is not UTF-8 cannot be written; the entry is dropped
    }

    const std::filesystem::path file = fileURL();
    // The lock is held from folder creation through the write, so no other append in this process
    // reads the file in between.
    std::lock_guard guard(auditLock());
    try {
        ORVOSPrivateFile::createFolder(file.parent_path());
    } catch (const std::exception& error) {
        logFailure(error);
        return;
    }
    // The read is capped at maximumFileBytes; when it yields nothing, the log starts empty.
    std::optional<std::string> existing = ORVOSPrivateFile::read(file, maximumFileBytes);
    // An existing file that is not valid UTF-8 is discarded, and the new file holds only the new
    // line.
    if (existing && !BasicUnicode::isValidUTF8(*existing)) existing.reset();
    std::vector<std::string_view> lines = existing ? nonEmptyLines(*existing) : std::vector<std::string_view>{};
    // One slot is left for the new line. With 500 lines already present, 499 are kept and the new
    // one makes 500.
    const std::size_t kept = std::min(lines.size(), maximumLines - 1);

    std::string text;
    // The oldest lines fall off the front, and the newest kept lines stay in file order.
    for (auto it = lines.end() - static_cast<std::ptrdiff_t>(kept); it != lines.end(); ++it) {
        text += *it;
        text += '\n';
    }
    text += line;
    text += '\n';
    try {
        // A failed write is reported on stderr and is not rethrown.
        ORVOSPrivateFile::write(file, text);
    } catch (const std::exception& error) {
        logFailure(error);
    }
}
