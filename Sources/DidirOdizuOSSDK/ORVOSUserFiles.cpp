/*
 * Implements file access in two forms. The first kind of call goes through a picker: reads and
 * listings send the picker options as the whole payload, while writes embed the options in a file
 * payload. The second kind works on bookmarks, which are addressed by a bookmark identifier plus
 * an optional relative path. The text helpers for bookmarks are built on the byte-level read and
 * write calls, so they use the same operations.
 */
#include "ORVOSUserFiles.hpp"

#include "ORVOSCapabilityError.hpp"
#include "ORVOSFacadeCall.hpp"

namespace {

// The capability name for picker-based file access.
constexpr std::string_view files = "files.user-selected";
// The capability name for bookmark-based file access.
constexpr std::string_view bookmarks = "files.bookmarks";

// The options themselves at the top level, or zero bytes without options.
ORVOSBytes optionsPayload(const std::optional<ORVOSCapabilityFilePickerOptions>& options)
{
    return options ? ORVOSWire::encode(*options) : ORVOSBytes{};
}

} // namespace

ORVOSCapabilityTextPayload
ORVOSUserFiles::readText(const std::optional<ORVOSCapabilityFilePickerOptions>& pickerOptions)
{
    // Sends the picker options, or no bytes at all, as the whole request for reading text.
    return ORVOSFacadeCall::send<ORVOSCapabilityTextPayload>(files, "read-text", optionsPayload(pickerOptions));
}

ORVOSCapabilityTextPayload
ORVOSUserFiles::writeText(const std::string& text, const std::optional<std::string>& suggestedName,
                          const std::optional<ORVOSCapabilityFilePickerOptions>& pickerOptions)
{
    // Unlike the read calls, a write puts the options inside the file payload next to the text and
    // suggested name.
    return ORVOSFacadeCall::sendRecord<ORVOSCapabilityTextPayload>(
        files, "write-text", ORVOSCapabilityFilePayload{text, suggestedName, pickerOptions});
}

ORVOSCapabilityBinaryPayload
ORVOSUserFiles::readData(const std::optional<ORVOSCapabilityFilePickerOptions>& pickerOptions)
{
    // Reads bytes the same way readText reads text, with the options as the whole payload.
    return ORVOSFacadeCall::send<ORVOSCapabilityBinaryPayload>(files, "read-data", optionsPayload(pickerOptions));
}

ORVOSCapabilityTextPayload
ORVOSUserFiles::writeData(const ORVOSBytes& data, const std::optional<std::string>& suggestedName,
                          const std::optional<ORVOSCapabilityFilePickerOptions>& pickerOptions)
{
    // Reuses the binary payload record, which carries the data, suggested name and options.
    return ORVOSFacadeCall::sendRecord<ORVOSCapabilityTextPayload>(
        files, "write-data", ORVOSCapabilityBinaryPayload{data, suggestedName, pickerOptions});
}

ORVOSCapabilityDirectoryListing
ORVOSUserFiles::listDirectory(const std::optional<ORVOSCapabilityFilePickerOptions>& pickerOptions)
{
    // Lists a directory, again with the options as the whole payload.
    return ORVOSFacadeCall::send<ORVOSCapabilityDirectoryListing>(files, "list-directory",
                                                                  optionsPayload(pickerOptions));
}

ORVOSBookmarkSummary ORVOSBookmarks::select()
{
    // Sends no payload; the reply describes the selected bookmark.
    return ORVOSFacadeCall::send<ORVOSBookmarkSummary>(bookmarks, "select");
}

std::vector<ORVOSBookmarkSummary> ORVOSBookmarks::list()
{
    // Returns every bookmark as a list of summaries.
    return ORVOSFacadeCall::send<std::vector<ORVOSBookmarkSummary>>(bookmarks, "list");
}

ORVOSBookmarkReadResult ORVOSBookmarks::read(const ORVOSBookmarkSummary& bookmark,
                                             const std::optional<std::string>& relativePath)
{
    // Only the bookmark's identifier is sent, not the rest of its summary.
    return ORVOSFacadeCall::sendRecord<ORVOSBookmarkReadResult>(
        bookmarks, "read", ORVOSBookmarkFilePayload{bookmark.identifier, relativePath});
}

std::string ORVOSBookmarks::readText(const ORVOSBookmarkSummary& bookmark,
                                     const std::optional<std::string>& relativePath)
{
    // The reply's text() returns an empty optional when the bytes are not valid UTF-8. That case
    // becomes an invalidPayload error instead of an empty string.
    auto text = read(bookmark, relativePath).text();
    if (!text)
        throw ORVOSCapabilityError::remoteFailure(ORVOSCapabilityErrorCode::invalidPayload,
                                                  "The bookmarked file is not valid UTF-8 text.");
    // Moves the decoded text out of the optional instead of copying it.
    return std::move(*text);
}

ORVOSBookmarkOperationResult ORVOSBookmarks::write(const ORVOSBytes& data, const ORVOSBookmarkSummary& bookmark,
                                                   const std::optional<std::string>& relativePath)
{
    // Sends the bookmark identifier, the optional relative path and the bytes to the "write"
    // operation.
    return ORVOSFacadeCall::sendRecord<ORVOSBookmarkOperationResult>(
        bookmarks, "write", ORVOSBookmarkWritePayload{bookmark.identifier, relativePath, data});
}

ORVOSBookmarkOperationResult ORVOSBookmarks::writeText(const std::string& text, const ORVOSBookmarkSummary& bookmark,
                                                       const std::optional<std::string>& relativePath)
{
    // Copies the string's bytes as they are, with no terminator, and sends them through the same
    // "write" operation.
    return write(ORVOSBytes(text.begin(), text.end()), bookmark, relativePath);
}

ORVOSBookmarkDirectoryListing ORVOSBookmarks::listDirectory(const ORVOSBookmarkSummary& bookmark,
                                                            const std::optional<std::string>& relativePath)
{
    // Lists the directory at the relative path, or at the bookmark itself when no path is given.
    return ORVOSFacadeCall::sendRecord<ORVOSBookmarkDirectoryListing>(
        bookmarks, "list-directory", ORVOSBookmarkFilePayload{bookmark.identifier, relativePath});
}

ORVOSBookmarkOperationResult ORVOSBookmarks::revoke(const ORVOSBookmarkSummary& bookmark)
{
    // The relative path is always empty here, so a revoke applies to the whole bookmark.
    return ORVOSFacadeCall::sendRecord<ORVOSBookmarkOperationResult>(
        bookmarks, "revoke", ORVOSBookmarkFilePayload{bookmark.identifier, std::nullopt});
}
